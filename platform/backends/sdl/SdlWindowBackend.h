#pragma once
// The desktop window: a resizable SDL window whose renderer draws each
// frame. It turns SDL events into Input (keys by key code, mouse buttons
// 0 left / 1 right / 2 middle, touches with ids 0, 1, ... in the order
// fingers went down; positions in pixels with the origin bottom-left),
// toggles full screen on F11, and asks the engine to quit when the window
// is closed. It keeps Screen's size current and applies Time's sleep
// timeout (the screen saver is held off only while it is NEVER_SLEEP).
//
// Test hook: with ZARNOCK_CLOSE_AFTER_FRAMES=N in the environment, the
// window posts itself a close request after N presented frames, which then
// takes the same path as the window manager's close button.

#include <SDL2/SDL.h>

#include <array>
#include <memory>
#include <string>

#include "platform/backends/sdl/SdlPainter.h"
#include "platform/render/RenderBackend.h"

namespace platform {

class SdlWindowBackend : public RenderBackend {
 public:
  static constexpr const char* TITLE = "Zarnock";
  static constexpr int MAX_TOUCHES = 10;

  /// Opens the window, or returns nullptr with the reason in `error`.
  static std::unique_ptr<SdlWindowBackend> Open(int width, int height, std::string& error);
  ~SdlWindowBackend() override;
  SdlWindowBackend(const SdlWindowBackend&) = delete;
  SdlWindowBackend& operator=(const SdlWindowBackend&) = delete;

  void PollEvents() override;
  void Present(const DrawList& list, const RenderView& view, const std::string& screenshotPath) override;
  /// The frame of the last screenshot (a window's pixels can only be read
  /// before they are shown).
  bool ReadBack(Picture& out) override;

 private:
  SdlWindowBackend() = default;
  void HandleEvent(const SDL_Event& e);
  void UpdateSize();
  Vec2 WindowToPixels(float x, float y) const;
  int TouchId(SDL_FingerID finger, bool create);
  void ApplyWindowState();

  SDL_Window* _window = nullptr;
  SDL_Renderer* _renderer = nullptr;
  std::unique_ptr<SdlPainter> _painter;
  Picture _shot;
  std::array<SDL_FingerID, MAX_TOUCHES> _fingers{};
  std::array<bool, MAX_TOUCHES> _fingerUsed{};
  int _pixelWidth = 1, _pixelHeight = 1;
  int _windowWidth = 1, _windowHeight = 1;
  long _closeAfterFrames = -1;
  long _frames = 0;
  int _appliedSleep = 0;
  bool _sleepApplied = false;
  bool _fullScreen = false;
  bool _videoStarted = false;
};

}  // namespace platform
