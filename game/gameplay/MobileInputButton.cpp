#include "game/gameplay/MobileInputButton.h"

#include <algorithm>

#include "platform/core/Input.h"
#include "platform/core/LoadHooks.h"
#include "platform/core/Log.h"

namespace zarnock {

void MobileInputButton::Describe(platform::TypeBuilder<MobileInputButton>& t) {
  t.Field("_direction", &MobileInputButton::_direction);
  t.Field("_enableWhenActive", &MobileInputButton::_enableWhenActive);
}

void MobileInputButton::ResetClassState() {
  _active = false;
  _activeInputs.clear();
}

void MobileInputButton::OnCreated() {
  _active = true;
  if (!_enableWhenActive)
    platform::Log::Error("MobileInputButton on \"" + GetObject()->Name() + "\" has no _enableWhenActive object");
}

void MobileInputButton::OnEnabled() { Refresh(); }

void MobileInputButton::OnDisabled() {
  _isActive = false;
  Refresh();
}

void MobileInputButton::OnPointerDown(const platform::PointerEvent& e) { Press(e.pointerId); }

void MobileInputButton::OnPointerEnter(const platform::PointerEvent& e) {
  // A finger (or mouse button) that is already down and slides onto the
  // button presses it; the hovering mouse (-1) never does.
  if (_isActive || e.pointerId == -1) return;
  if (platform::Input::GetMouseButton(e.pointerId)) Press(e.pointerId);
}

void MobileInputButton::OnPointerUp(const platform::PointerEvent& e) { Release(e.pointerId); }

void MobileInputButton::OnPointerExit(const platform::PointerEvent& e) { Release(e.pointerId); }

void MobileInputButton::Press(int pointerId) {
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

void MobileInputButton::Refresh() {
  if (platform::Object* shown = _enableWhenActive.Get()) shown->SetActive(_isActive);
  auto it = std::find(_activeInputs.begin(), _activeInputs.end(), this);
  if (_isActive && it == _activeInputs.end()) _activeInputs.push_back(this);
  if (!_isActive && it != _activeInputs.end()) _activeInputs.erase(it);
}

ZK_COMPONENT(MobileInputButton, "MobileInputButton");
ZK_LOAD_HOOK(-20000, &MobileInputButton::ResetClassState);

}  // namespace zarnock
