#pragma once
// Whether the player is with the game: its window has the input focus and is
// shown (not minimised; in a browser, the tab is not hidden). The window
// backend reports focus and minimising; the browser build calls SetVisible
// when its tab is hidden or shown again. Away from the game, the audio
// facility goes silent and the game pauses. Each engine starts in focus
// (headless runs stay there unless a test says otherwise).

namespace platform {

class Presence {
 public:
  /// Focused and visible.
  static bool InFocus();
  static bool Focused();
  static bool Visible();
  /// The window gained (true) or lost (false) the input focus.
  static void SetFocused(bool focused);
  /// The window was restored or shown (true), or minimised or hidden (false);
  /// the browser build's tab visibility.
  static void SetVisible(bool visible);
};

}  // namespace platform
