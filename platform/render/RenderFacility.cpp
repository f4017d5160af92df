/*
 * Chooses and owns the window and the painter, and turns the registered drawables into one
 * presented frame. The constructor opens the window first, because the painter's context carries a
 * pointer to it. Each Render then rebuilds the shared draw list, sorts it, reads the main camera
 * and presents the result. The painter is created either in the constructor or by the first Render
 * that finds none.
 */
#include "platform/render/RenderFacility.h"

#include "platform/core/Backends.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

namespace platform {

namespace {
std::unique_ptr<Facility> MakeRenderFacility(Engine& engine) { return std::make_unique<RenderFacility>(engine); }
std::unique_ptr<WindowBackend> MakeNullWindow(BackendContext&) { return std::make_unique<NullWindowBackend>(); }
std::unique_ptr<RenderBackend> MakeNullRender(BackendContext&) { return std::make_unique<NullRenderBackend>(); }
}  // namespace

ZK_FACILITY(RenderFacility::ORDER, &MakeRenderFacility);
ZK_BACKEND(WindowBackend, "null", &MakeNullWindow);
ZK_BACKEND(RenderBackend, "null", &MakeNullRender);

void NullRenderBackend::Present(const DrawList&, const RenderView&, const std::string& screenshotPath) {
  if (!screenshotPath.empty()) Log::Error("screenshot \"" + screenshotPath + "\": the null renderer draws no picture");
}

RenderFacility::RenderFacility(Engine& engine) : _engine(engine) {
  const EngineOptions& o = engine.Options();
  Screen::SetSize(o.width, o.height);
  Screen::SetFullScreen(false);
  // A backend named in the options wins over the headless flag, which only picks the defaults.
  std::string windowName = !o.backends.window.empty() ? o.backends.window : o.headless ? "null" : "sdl";
  _backendName = !o.backends.render.empty() ? o.backends.render : o.headless ? "software" : "sdl";
  BackendContext context{engine};
  _window = BackendRegistry<WindowBackend>::Create(windowName, context);
  if (!_window) {
    _error = context.error;
    _ready = false;
    _window = std::make_unique<NullWindowBackend>();
    return;
  }
  // With the "null" window the painter stays unmade and _ready stays true, so a painter that
  // cannot start shows up only in Render's log.
  if (windowName != "null") _ready = MakeBackend();
}

bool RenderFacility::MakeBackend() {
  BackendContext context{_engine, _window.get()};
  _backend = BackendRegistry<RenderBackend>::Create(_backendName, context);
  if (_backend) return true;
  _error = context.error;
  // Render retries only while this name is non-empty, so clearing it limits a failing painter to
  // one attempt and one logged error.
  _backendName.clear();  // tried once; the error stays
  return false;
}

RenderFacility::~RenderFacility() = default;

void RenderFacility::SetBackend(std::unique_ptr<RenderBackend> backend) { _backend = std::move(backend); }

bool RenderFacility::ReadBack(Picture& out) { return _backend && _backend->ReadBack(out); }

void RenderFacility::PollInput() {
  if (_window) _window->PollEvents();
}

RenderView RenderFacility::MainCameraView() {
  RenderView view;
  // Without a camera the default view goes out: hasCamera false and an opaque black background.
  if (Camera* cam = Camera::Primary()) {
    view.hasCamera = true;
    view.position = cam->GetObject()->Position().XY();
    view.angle = cam->GetObject()->ZAngle();
    view.unitsPerPixel = cam->UnitsPerPixel();
    view.background = cam->backgroundColor;
  }
  return view;
}

void RenderFacility::Render() {
  _list.Clear();
  // By index: a Draw that registers another drawable must not invalidate
  // the walk.
  const auto& all = DrawRegistry::All();
  for (size_t i = 0; i < all.size(); ++i) {
    // Null entries are the holes that the registry's list may contain.
    if (Drawable* d = all[i]) d->Draw(_list);
  }
  _list.Sort();

  const RenderView view = MainCameraView();
  std::string shot = _engine.TakeScreenshotRequest();
  // A backend set through SetBackend before the first frame also prevents this creation.
  if (!_backend && !_backendName.empty() && !MakeBackend()) Log::Error("render: " + _error);
  if (_backend) {
    _backend->Present(_list, view, shot);
    // The window is told only after Present has returned, and not at all for a frame without a
    // painter.
    if (_window) _window->FramePresented();
  } else if (!shot.empty()) {
    Log::Error("screenshot \"" + shot + "\": no renderer to take it from");
  }
}

void RenderFacility::Shutdown() {
  // The painter draws into the window: it goes first.
  _backend.reset();
  _window.reset();
}

}  // namespace platform
