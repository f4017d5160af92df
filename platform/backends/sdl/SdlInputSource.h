#pragma once
// Internal to the SDL backends: the desktop's keyboard, mouse and touch
// screen ("sdl" input source). Keys by key code, mouse buttons 0 left /
// 1 right / 2 middle, touches with ids 0, 1, ... in the order fingers went
// down; positions in pixels with the origin bottom-left. F11 asks Screen to
// toggle full screen. Losing the window's focus releases everything held,
// since releases made in another window never arrive. Typed text reaches
// Input while a text field wants it (Input::WantTextEntry).

#include <SDL2/SDL.h>

#include <array>
#include <memory>
#include <string>

#include "platform/backends/sdl/SdlEvents.h"
#include "platform/core/InputSource.h"
#include "platform/core/Math.h"

namespace platform {

class SdlInputSource : public InputSource, private SdlEventListener {
 public:
  static constexpr int MAX_TOUCHES = 10;

  /// Starts SDL's event subsystem, or returns nullptr with the reason.
  static std::unique_ptr<SdlInputSource> Open(std::string& error);
  ~SdlInputSource() override;
  SdlInputSource(const SdlInputSource&) = delete;
  SdlInputSource& operator=(const SdlInputSource&) = delete;

  void Poll() override;

 private:
  SdlInputSource() = default;
  void OnSdlEvent(const SDL_Event& e) override;
  /// A position in window coordinates (top-left origin) as screen pixels.
  static Vec2 WindowToPixels(uint32_t windowId, float x, float y);
  int TouchId(SDL_FingerID finger, bool create);

  std::array<SDL_FingerID, MAX_TOUCHES> _fingers{};
  std::array<bool, MAX_TOUCHES> _fingerUsed{};
  bool _eventsStarted = false;
#if !defined(__EMSCRIPTEN__)
  bool _typing = false, _typingSet = false;  // SDL's text input is on
#endif
};

}  // namespace platform
