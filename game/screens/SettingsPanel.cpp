/*
 * Shows and hides a child object and, while it is visible, turns key presses into slider selection
 * and steps. Open creates the optional rows once and then calls Select, which wraps `_selected`
 * into range and sets the highlights. The frame update uses that index to find the slider to step,
 * and Close requests a background save of the store.
 */
#include "game/screens/SettingsPanel.h"

#include "game/screens/DeviceHint.h"
#include "game/screens/VolumeSlider.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "vantrel/FlagController.h"
#include "vantrel/KVS.h"

namespace zarnock {

ZK_COMPONENT(SettingsPanel, "SettingsPanel");

using platform::Input;
using platform::Key;

void SettingsPanel::Describe(platform::TypeBuilder<SettingsPanel>& t) {
  t.Field("_panel", &SettingsPanel::_panel);
  t.Field("_sliders", &SettingsPanel::_sliders);
  t.Field("_touchRow", &SettingsPanel::_touchRow);
  t.Field("_card", &SettingsPanel::_card);
  t.Field("_hint", &SettingsPanel::_hint);
  t.Field("_onlineRow", &SettingsPanel::_onlineRow);
  t.Operation("Open", &SettingsPanel::Open);
  t.Operation("Close", &SettingsPanel::Close);
}

// Hides the panel directly rather than through Close, so enabling requests no save.
void SettingsPanel::OnEnabled() {
  if (platform::Object* p = _panel.Get()) p->SetActive(false);
}

// A panel under a hidden ancestor counts as closed here. Close tests the panel's own flag instead,
// so it still works in that case.
bool SettingsPanel::IsOpen() const {
  const platform::Object* p = _panel.Get();
  return p && p->ActiveInTree();
}

void SettingsPanel::Open() {
  platform::Object* p = _panel.Get();
  if (!p || IsOpen()) return;
  p->SetActive(true);
  // `_row` doubles as the "already added" mark. Without a card it stays null, and the next Open
  // tries again.
  if (!_row && !_touchRow.empty() && vantrel::FlagController::Check(DeviceHint::TOUCH_FLAG)) {
    if (platform::Object* card = _card.Get()) {
      _row = platform::Object::CreateFrom(*platform::Resources::Require<platform::Template>(_touchRow), card);
      if (platform::Object* hint = _hint.Get()) hint->SetActive(false);
    }
  }
  if (!_online && !_onlineRow.empty())
    _online = platform::Object::CreateFrom(*platform::Resources::Require<platform::Template>(_onlineRow), p);
  Select(0);
}

void SettingsPanel::Close() {
  platform::Object* p = _panel.Get();
  if (!p || !p->ActiveFlag()) return;
  p->SetActive(false);
  if (vantrel::KVS::Configured()) vantrel::KVS::SaveInBackground();
}

void SettingsPanel::Select(int index) {
  const int n = static_cast<int>(_sliders.size());
  if (n == 0) return;
  // C++ keeps the sign in %, hence the added n: with 3 sliders, Up from 0 gives (-1 % 3 + 3) % 3 =
  // 2.
  _selected = (index % n + n) % n;
  // The keyboard's choice is marked; a phone's fingers need no mark.
  const bool mark = !vantrel::FlagController::Check(DeviceHint::TOUCH_FLAG);
  for (int i = 0; i < n; ++i) {
    if (VolumeSlider* s = _sliders[static_cast<size_t>(i)].Get()) s->SetSelected(mark && i == _selected);
  }
}

void SettingsPanel::OnFrameUpdate() {
  if (!IsOpen() || _sliders.empty() || Input::TextEntry()) return;
  if (Input::KeyPressed(Key::Up) || Input::KeyPressed(Key::W)) Select(_selected - 1);
  if (Input::KeyPressed(Key::Down) || Input::KeyPressed(Key::S)) Select(_selected + 1);
  // Read after Up and Down, so a Left in the same frame moves the newly chosen slider.
  VolumeSlider* slider = _sliders[static_cast<size_t>(_selected)].Get();
  if (!slider) return;
  if (Input::KeyPressed(Key::Left) || Input::KeyPressed(Key::A)) slider->Step(-STEP);
  if (Input::KeyPressed(Key::Right) || Input::KeyPressed(Key::D)) slider->Step(STEP);
}

}  // namespace zarnock
