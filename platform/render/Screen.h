#pragma once
// The size of what is drawn on: the window's drawable area in pixels, or the
// picture size (--size) headless. The render backends keep it current.

namespace platform {

class Screen {
 public:
  static constexpr int DEFAULT_WIDTH = 1280;
  static constexpr int DEFAULT_HEIGHT = 720;

  /// Width in pixels (at least 1).
  static int Width();
  /// Height in pixels (at least 1).
  static int Height();
  /// Width / height.
  static float Aspect() { return static_cast<float>(Width()) / static_cast<float>(Height()); }
  /// Used by the backends when the window or the picture changes size;
  /// values below 1 are clamped to 1.
  static void SetSize(int width, int height);

  /// Whether the window covers the whole display (always false headless).
  static bool FullScreen();
  /// Asks the window backend to enter or leave full screen (F11 toggles it).
  static void SetFullScreen(bool on);
};

}  // namespace platform
