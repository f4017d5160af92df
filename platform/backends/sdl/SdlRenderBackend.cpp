/*
 * Paints each frame through SdlPainter, saves it when a screenshot path is given, and only then
 * presents it. The picture read for a screenshot stays in _shot, from which ReadBack copies it.
 */
#include "platform/backends/sdl/SdlRenderBackend.h"

#include "platform/backends/sdl/SdlWindow.h"
#include "platform/core/Backends.h"

namespace platform {

namespace {
std::unique_ptr<RenderBackend> MakeRender(BackendContext& context) {
  // The cast gives null both for a missing window and for one of another backend.
  auto* window = dynamic_cast<SdlWindow*>(context.window);
  if (!window) {
    context.error = "the sdl render backend paints into the sdl window backend only";
    return nullptr;
  }
  return std::make_unique<SdlRenderBackend>(*window);
}
}  // namespace

ZK_BACKEND(RenderBackend, "sdl", &MakeRender);

SdlRenderBackend::SdlRenderBackend(SdlWindow& window) : _window(window), _painter(window.Renderer()) {}

void SdlRenderBackend::Present(const DrawList& list, const RenderView& view, const std::string& screenshotPath) {
  const int w = _window.PixelWidth(), h = _window.PixelHeight();
  _painter.Paint(list, view, w, h);
  if (!screenshotPath.empty() && _painter.ReadPixels(_shot, w, h)) _shot.WritePng(screenshotPath);
  SDL_RenderPresent(_window.Renderer());
}

bool SdlRenderBackend::ReadBack(Picture& out) {
  // A failed read sets the width to zero, so an older screenshot is not returned in its place.
  if (_shot.width == 0) return false;
  out = _shot;
  return true;
}

}  // namespace platform
