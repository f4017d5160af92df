#include "platform/backends/software/SoftwareBackend.h"

#include "platform/core/Backends.h"
#include "platform/core/Log.h"
#include "platform/render/Screen.h"

namespace platform {

namespace {
std::unique_ptr<RenderBackend> MakeSoftware(BackendContext&) { return std::make_unique<SoftwareBackend>(); }
}  // namespace

ZK_BACKEND(RenderBackend, "software", &MakeSoftware);

SoftwareBackend::SoftwareBackend() = default;

SoftwareBackend::~SoftwareBackend() { Release(); }

void SoftwareBackend::Release() {
  _painter.reset();
  if (_renderer) SDL_DestroyRenderer(_renderer);
  if (_surface) SDL_FreeSurface(_surface);
  _renderer = nullptr;
  _surface = nullptr;
}

bool SoftwareBackend::EnsureTarget(int width, int height) {
  if (_surface && _surface->w == width && _surface->h == height) return true;
  if (_failed) return false;
  Release();
  _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XBGR8888);
  if (_surface) _renderer = SDL_CreateSoftwareRenderer(_surface);
  if (!_renderer) {
    Log::Error(std::string("render: cannot create the software renderer (") + SDL_GetError() + ")");
    Release();
    _failed = true;
    return false;
  }
  _painter = std::make_unique<SdlPainter>(_renderer);
  return true;
}

void SoftwareBackend::Present(const DrawList& list, const RenderView& view, const std::string& screenshotPath) {
  int w = Screen::Width(), h = Screen::Height();
  if (!EnsureTarget(w, h)) {
    if (!screenshotPath.empty()) Log::Error("screenshot \"" + screenshotPath + "\": nothing was rendered");
    return;
  }
  _painter->Paint(list, view, w, h);
  if (!screenshotPath.empty() && _painter->ReadPixels(_shot, w, h)) _shot.WritePng(screenshotPath);
  SDL_RenderPresent(_renderer);
}

bool SoftwareBackend::ReadBack(Picture& out) {
  if (!_painter || !_surface) return false;
  return _painter->ReadPixels(out, _surface->w, _surface->h);
}

}  // namespace platform
