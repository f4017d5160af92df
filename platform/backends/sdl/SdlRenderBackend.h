#pragma once
// Internal to the SDL backends: painting into the SDL window ("sdl" render
// backend). It needs the "sdl" window backend, whose renderer it draws with.

#include <memory>
#include <string>

#include "platform/backends/sdl/SdlPainter.h"
#include "platform/render/RenderBackend.h"

namespace platform {

class SdlWindow;

class SdlRenderBackend : public RenderBackend {
 public:
  explicit SdlRenderBackend(SdlWindow& window);

  void Present(const DrawList& list, const RenderView& view, const std::string& screenshotPath) override;
  /// The frame of the last screenshot (a window's pixels can only be read
  /// before they are shown).
  bool ReadBack(Picture& out) override;

 private:
  SdlWindow& _window;
  SdlPainter _painter;
  Picture _shot;
};

}  // namespace platform
