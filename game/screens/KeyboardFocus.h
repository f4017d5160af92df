#pragma once
// Keyboard reach for every button of a screen: Tab (Shift+Tab back) moves a
// focus ring through the buttons a player can press now (shown,
// pressable and not covered by another screen), in reading order; the
// arrows move it to the nearest button that way on screens whose arrows
// mean nothing else (no scroll view, slider or steering there); Enter or
// Space presses the ringed button, as a click does, with its click sound.
// The ring appears with the first Tab (the arrows only move a ring that
// shows) and goes when a pointer is pressed; while it shows, Enter and Space are the ring's, not the
// KeyboardShortcut ones (which keep working while it does not). When the
// ringed button goes (a panel opened over it), the ring moves to the first
// button of what is on top.
//
// One per canvas, on the canvas's object: it looks after the buttons below it.
//   { "type": "KeyboardFocus" }

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/DrawList.h"

namespace platform {
class Button;
}  // namespace platform

namespace zarnock {

class KeyboardFocus : public platform::Component, public platform::Drawable {
 public:
  /// The ring's colour and line width (canvas units) and its gap to the button.
  platform::Color ringColor{0.36f, 0.88f, 1.0f, 1.0f};
  float ringWidth = 8;
  float ringGap = 10;

  static void Describe(platform::TypeBuilder<KeyboardFocus>& t);

  /// Whether some screen's ring is showing (its Enter and Space then press it).
  static bool Showing();
  /// The ringed button, or nullptr when no ring shows.
  platform::Button* Focused() const;

  void Draw(platform::DrawList& list) override;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrameUpdate() override;

 private:
  /// The buttons a player can press now, in reading order (top row first).
  void Gather(std::vector<platform::Button*>& out) const;
  /// Whether the arrows may move the ring: nothing on the top screen uses them.
  bool ArrowsFree(const std::vector<platform::Button*>& reachable) const;
  static platform::Button* First(const std::vector<platform::Button*>& reachable);
  void Move(const std::vector<platform::Button*>& reachable, platform::Vec2 direction);
  void Step(const std::vector<platform::Button*>& reachable, int by);

  platform::Ref<platform::Button> _focused;
  bool _shown = false;
  std::vector<platform::Button*> _scratch;
};

}  // namespace zarnock
