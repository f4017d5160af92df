#pragma once
// Internal to the backends: the headless renderer ("software" render
// backend), SDL's software renderer drawing on an XBGR8888 surface (no alpha
// channel, so blending leaves no stray alpha), sized to the Screen. Needs no
// display and no video subsystem.

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "platform/backends/sdl/SdlPainter.h"
#include "platform/render/RenderBackend.h"

namespace platform {

class SoftwareBackend : public RenderBackend {
 public:
  SoftwareBackend();
  ~SoftwareBackend() override;
  SoftwareBackend(const SoftwareBackend&) = delete;
  SoftwareBackend& operator=(const SoftwareBackend&) = delete;

  void Present(const DrawList& list, const RenderView& view, const std::string& screenshotPath) override;
  bool ReadBack(Picture& out) override;

 private:
  bool EnsureTarget(int width, int height);
  void Release();

  SDL_Surface* _surface = nullptr;
  SDL_Renderer* _renderer = nullptr;
  std::unique_ptr<SdlPainter> _painter;
  Picture _shot;  // reused for screenshots
  bool _failed = false;
};

}  // namespace platform
