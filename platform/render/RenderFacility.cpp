#include "platform/render/RenderFacility.h"

#include "platform/backends/sdl/SdlWindowBackend.h"
#include "platform/backends/software/SoftwareBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

namespace platform {

namespace {
std::unique_ptr<Facility> MakeRenderFacility(Engine& engine) { return std::make_unique<RenderFacility>(engine); }
}  // namespace

ZK_FACILITY(RenderFacility::ORDER, &MakeRenderFacility);

RenderFacility::RenderFacility(Engine& engine) : _engine(engine) {
  Screen::SetSize(engine.Options().width, engine.Options().height);
  Screen::SetFullScreen(false);
  if (!engine.Options().headless) {
    _backend = SdlWindowBackend::Open(engine.Options().width, engine.Options().height, _error);
    _ready = _backend != nullptr;
  }
}

RenderFacility::~RenderFacility() = default;

void RenderFacility::SetBackend(std::unique_ptr<RenderBackend> backend) { _backend = std::move(backend); }

bool RenderFacility::ReadBack(Picture& out) { return _backend && _backend->ReadBack(out); }

void RenderFacility::PollInput() {
  if (_backend) _backend->PollEvents();
}

void RenderFacility::Render() {
  _list.Clear();
  // By index: a Draw that registers another drawable must not invalidate
  // the walk.
  const auto& all = DrawRegistry::All();
  for (size_t i = 0; i < all.size(); ++i) {
    if (Drawable* d = all[i]) d->Draw(_list);
  }
  _list.Sort();

  RenderView view;
  if (Camera* cam = Camera::Main()) {
    view.hasCamera = true;
    view.position = cam->GetObject()->Position().XY();
    view.angle = cam->GetObject()->ZAngle();
    view.unitsPerPixel = cam->UnitsPerPixel();
    view.background = cam->backgroundColor;
  }
  std::string shot = _engine.TakeScreenshotRequest();
  if (!_backend && _engine.Options().headless) _backend = std::make_unique<SoftwareBackend>();
  if (_backend) _backend->Present(_list, view, shot);
  else if (!shot.empty()) Log::Error("screenshot \"" + shot + "\": no window to take it from");
}

void RenderFacility::Shutdown() { _backend.reset(); }

}  // namespace platform
