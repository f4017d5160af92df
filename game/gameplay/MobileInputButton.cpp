/*
 * Turns pointer events into one held state per button. Press and Release change that state and
 * track the pointer that owns it, and Refresh passes it on to the shown object and to the
 * session's list of held buttons. Instances work with the session they were handed, while the
 * static queries read the current one.
 */
#include "game/gameplay/MobileInputButton.h"

#include "platform/core/Input.h"
#include "platform/core/Log.h"

namespace zarnock {

void MobileInputButton::Describe(platform::TypeBuilder<MobileInputButton>& t) {
  t.Field("_direction", &MobileInputButton::_direction);
  t.Field("_enableWhenActive", &MobileInputButton::_enableWhenActive);
}

bool MobileInputButton::Active() {
  const GameSession* session = GameSession::Current();
  return session && session->HasTouchButtons();
}

const std::vector<MobileInputButton*>& MobileInputButton::ActiveInputs() {
  // Static because the function returns a reference, which must outlive the call.
  static const std::vector<MobileInputButton*> none;
  const GameSession* session = GameSession::Current();
  return session ? session->HeldButtons() : none;
}

void MobileInputButton::OnCreated() {
  if (GameSession* session = _session.Get()) session->AddTouchButton();
  if (!_enableWhenActive)
    platform::Log::Error("MobileInputButton on \"" + GetObject()->Name() + "\" has no _enableWhenActive object");
}

void MobileInputButton::OnEnabled() { Refresh(); }

// Lets go whichever pointer holds the button, so the session's list keeps no pointer to a disabled
// button. A later pointer-up then finds it inactive and does nothing.
void MobileInputButton::OnDisabled() {
  _isActive = false;
  Refresh();
}

void MobileInputButton::OnPointerDown(const platform::PointerEvent& e) { Press(e.pointerId); }

void MobileInputButton::OnPointerEnter(const platform::PointerEvent& e) {
  // A finger (or mouse button) that is already down and slides onto the
  // button presses it; the hovering mouse (-1) never does.
  if (_isActive || e.pointerId == -1) return;
  if (platform::Input::MouseButtonHeld(e.pointerId)) Press(e.pointerId);
}

void MobileInputButton::OnPointerUp(const platform::PointerEvent& e) { Release(e.pointerId); }

void MobileInputButton::OnPointerExit(const platform::PointerEvent& e) { Release(e.pointerId); }

void MobileInputButton::Press(int pointerId) {
  // The first pointer wins: while pointer 0 holds the button, a press by pointer 1 leaves
  // _pointerId at 0, so lifting 1 releases nothing.
  if (_isActive) return;
  _isActive = true;
  _pointerId = pointerId;
  Refresh();
}

void MobileInputButton::Release(int pointerId) {
  if (!_isActive || pointerId != _pointerId) return;
  _isActive = false;
  Refresh();
}

// Harmless to repeat, since SetButtonHeld adds only an absent button and removes only a present
// one.
void MobileInputButton::Refresh() {
  if (platform::Object* shown = _enableWhenActive.Get()) shown->SetActive(_isActive);
  if (GameSession* session = _session.Get()) session->SetButtonHeld(*this, _isActive);
}

ZK_COMPONENT(MobileInputButton, "MobileInputButton");

}  // namespace zarnock
