#include "game/gameplay/GameplayInput.h"

#include "game/gameplay/MobileInputButton.h"
#include "platform/core/Input.h"

namespace zarnock {

using platform::Input;
using platform::Key;

int GameplayInput::VerticalInput() {
  if (Input::KeyHeld(Key::Up) || Input::KeyHeld(Key::W)) return 1;
  if (Input::KeyHeld(Key::Down) || Input::KeyHeld(Key::S)) return -1;
  if (!MobileInputButton::Active()) return 0;
  int sum = 0;
  for (const MobileInputButton* button : MobileInputButton::ActiveInputs()) sum += button->Direction().y;
  return sum;
}

int GameplayInput::RotationalInput() {
  if (Input::KeyHeld(Key::Right) || Input::KeyHeld(Key::D)) return 1;
  if (Input::KeyHeld(Key::Left) || Input::KeyHeld(Key::A)) return -1;
  if (!MobileInputButton::Active()) return 0;
  int sum = 0;
  for (const MobileInputButton* button : MobileInputButton::ActiveInputs()) sum += button->Direction().x;
  return sum;
}

}  // namespace zarnock
