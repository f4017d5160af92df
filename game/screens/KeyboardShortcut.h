#pragma once
// A keyboard habit of desktop players beside an on-screen button: pressing
// one of `keys` clicks the Button on the same object, so it runs the
// button's own bindings (the same operations and animations) and, with
// ButtonSounds there, its click sound. It only works while the button is
// shown, pressable and not covered by another screen (a panel or overlay
// on top of it), so one key can mean different things on different screens
// of a scene. While a KeyboardFocus ring shows, Enter and Space press the
// ringed button instead.
//
//   { "type": "KeyboardShortcut", "keys": ["Enter", "Space"] }

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
class Button;
}  // namespace platform

namespace zarnock {

/// A key named as Input::KeyFromName reads it ("Enter", "Escape", "W", ...).
struct ShortcutKey {
  platform::Key key = platform::Key::None;
};

class KeyboardShortcut : public platform::Component {
 public:
  std::vector<ShortcutKey> keys;

  static void Describe(platform::TypeBuilder<KeyboardShortcut>& t);
  bool Has(platform::Key key) const;

 protected:
  void OnCreated() override;
  void OnFrameUpdate() override;

 private:
  /// Another element is the top-most one at the button's centre.
  bool Covered() const;
  platform::Ref<platform::Button> _button;
};

}  // namespace zarnock

template <>
struct platform::FieldTraits<zarnock::ShortcutKey, void> {
  static void Load(const Json& j, zarnock::ShortcutKey& out, FieldContext& ctx);
  static void Copy(const zarnock::ShortcutKey& s, zarnock::ShortcutKey& d, const CloneContext&) { d = s; }
};
