#pragma once
// Internal to the SDL backends: the desktop window ("sdl" window backend).
// A resizable SDL window with its SDL renderer, which the "sdl" render
// backend paints with. It keeps Screen's size current, toggles full screen
// when Screen asks (F11), applies Time's sleep timeout (the screen saver is
// held off only while it is NEVER_SLEEP), and asks the engine to quit when
// the window is closed.
//
// Test hook: with ZARNOCK_CLOSE_AFTER_FRAMES=N in the environment, the
// window posts itself a close request after N presented frames, which then
// takes the same path as the window manager's close button.

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "platform/backends/sdl/SdlEvents.h"
#include "platform/render/WindowBackend.h"

namespace platform {

class SdlWindow : public WindowBackend, private SdlEventListener {
 public:
  static constexpr const char* TITLE = "Zarnock";

  /// Opens the window, or returns nullptr with the reason in `error`.
  static std::unique_ptr<SdlWindow> Open(int width, int height, std::string& error);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  void PollEvents() override;
  void FramePresented() override;

  SDL_Renderer* Renderer() const { return _renderer; }
  int PixelWidth() const { return _pixelWidth; }
  int PixelHeight() const { return _pixelHeight; }

 private:
  SdlWindow() = default;
  void OnSdlEvent(const SDL_Event& e) override;
  void UpdateSize();
  void ApplyWindowState();

  SDL_Window* _window = nullptr;
  SDL_Renderer* _renderer = nullptr;
  int _pixelWidth = 1, _pixelHeight = 1;
  long _closeAfterFrames = -1;
  long _frames = 0;
  int _appliedSleep = 0;
  bool _sleepApplied = false;
  bool _fullScreen = false;
  bool _videoStarted = false;
  bool _listening = false;
};

}  // namespace platform
