#pragma once
// The window a run shows itself in, apart from what is painted into it: its
// events (close, resize, focus), its size (kept current in Screen), full
// screen (Screen::SetFullScreen) and the screen saver (Time's sleep
// timeout). Closing the window asks the engine to quit. Painting is the
// render backend's; keys, mouse and touches are the input source's.
// Window backends register by name (Backends.h); "null" is the headless one.

namespace platform {

class WindowBackend {
 public:
  static constexpr const char* KIND = "window";
  virtual ~WindowBackend() = default;
  /// Frame step 4: handles the window's events since the last poll and
  /// applies the wanted full-screen and screen-saver state.
  virtual void PollEvents() = 0;
  /// After each presented frame (render backends call it).
  virtual void FramePresented() {}
};

/// Headless: no window, nothing to handle.
class NullWindowBackend : public WindowBackend {
 public:
  void PollEvents() override {}
};

}  // namespace platform
