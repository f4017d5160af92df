/*
 * Polls the configured keys each frame and, when one went down, clicks the button found at
 * creation, with the click sound first. Key names become key codes as the component's data is
 * loaded, so an unknown name is reported there and not at the first press. The button's state is
 * checked before the keys, and the cover test, which needs a hit test, runs only once a key was
 * pressed.
 */
#include "game/screens/KeyboardShortcut.h"

#include <algorithm>
#include <string>

#include "game/screens/ButtonSounds.h"
#include "game/screens/KeyboardFocus.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIFacility.h"
#include "platform/ui/UIRect.h"

void platform::FieldTraits<zarnock::ShortcutKey, void>::Load(const Json& j, zarnock::ShortcutKey& out,
                                                             FieldContext& ctx) {
  if (!j.is_string()) ctx.Fail("expected a key name");
  out.key = Input::KeyFromName(j.get<std::string>());
  if (out.key == Key::None) ctx.Fail("unknown key \"" + j.get<std::string>() + "\"");
}

namespace zarnock {

void KeyboardShortcut::Describe(platform::TypeBuilder<KeyboardShortcut>& t) { t.Field("keys", &KeyboardShortcut::keys); }

void KeyboardShortcut::OnCreated() {
  _button = GetObject()->Find<platform::Button>();
  if (!_button) platform::Log::Error("KeyboardShortcut on \"" + GetObject()->Name() + "\" has no Button");
}

void KeyboardShortcut::OnFrameUpdate() {
  platform::Button* button = _button.Get();
  if (!button || !button->IsActive() || !button->pressable) return;
  if (platform::Input::TextEntry()) return;  // the keys are a text field's
  bool pressed = false;
  const bool ringed = KeyboardFocus::Showing();
  for (const ShortcutKey& k : keys) {
    // Only these two keys are given up to the ring: with keys Enter and W, W still clicks this
    // button.
    if (ringed && (k.key == platform::Key::Enter || k.key == platform::Key::Space)) continue;
    // Several of the keys going down in one frame still make one click.
    pressed = pressed || platform::Input::KeyPressed(k.key);
  }
  if (!pressed || Covered()) return;
  if (ButtonSounds* sounds = GetObject()->Find<ButtonSounds>()) sounds->PlayClick();
  button->Click();
}

bool KeyboardShortcut::Has(platform::Key key) const {
  return std::any_of(keys.begin(), keys.end(), [key](const ShortcutKey& k) { return k.key == key; });
}

bool KeyboardShortcut::Covered() const {
  const platform::UIRect* rect = GetObject()->Find<platform::UIRect>();
  platform::UIFacility* ui = platform::UIFacility::Current();
  // With no rect or no UI there is nothing to test against, so the key keeps working.
  if (!rect || !ui) return false;
  platform::Vec3 c[4];
  rect->GetWorldCorners(c);
  // Nothing at all under its centre (no target there) is not covered.
  return ui->HitTest({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2}) && !ui->Uncovered(GetObject());
}

ZK_COMPONENT(KeyboardShortcut, "KeyboardShortcut");

}  // namespace zarnock
