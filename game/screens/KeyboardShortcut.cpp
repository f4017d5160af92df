#include "game/screens/KeyboardShortcut.h"

#include <string>

#include "game/screens/ButtonSounds.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"

void platform::FieldTraits<zarnock::ShortcutKey, void>::Load(const Json& j, zarnock::ShortcutKey& out,
                                                             FieldContext& ctx) {
  if (!j.is_string()) ctx.Fail("expected a key name");
  out.key = Input::KeyFromName(j.get<std::string>());
  if (out.key == Key::None) ctx.Fail("unknown key \"" + j.get<std::string>() + "\"");
}

namespace zarnock {

void KeyboardShortcut::Describe(platform::TypeBuilder<KeyboardShortcut>& t) { t.Field("keys", &KeyboardShortcut::keys); }

void KeyboardShortcut::OnCreated() {
  _button = GetObject()->GetComponent<platform::Button>();
  if (!_button) platform::Log::Error("KeyboardShortcut on \"" + GetObject()->Name() + "\" has no Button");
}

void KeyboardShortcut::OnFrameUpdate() {
  platform::Button* button = _button.Get();
  if (!button || !button->IsActiveAndEnabled() || !button->interactable) return;
  bool pressed = false;
  for (const ShortcutKey& k : keys) pressed = pressed || platform::Input::GetKeyDown(k.key);
  if (!pressed) return;
  if (ButtonSounds* sounds = GetObject()->GetComponent<ButtonSounds>()) sounds->PlayClick();
  button->Click();
}

ZK_COMPONENT(KeyboardShortcut, "KeyboardShortcut");

}  // namespace zarnock
