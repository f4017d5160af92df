/*
 * Turns held keys and on-screen buttons into two integer steering axes, read afresh on every call
 * with nothing stored between calls. A held key returns at once, so buttons never add to it.
 */
#include "game/gameplay/GameplayInput.h"

#include "game/gameplay/MobileInputButton.h"
#include "platform/core/Input.h"

namespace zarnock {

using platform::Input;
using platform::Key;

int GameplayInput::VerticalInput() {
  if (Input::GetKey(Key::Up) || Input::GetKey(Key::W)) return 1;
  if (Input::GetKey(Key::Down) || Input::GetKey(Key::S)) return -1;
  if (!MobileInputButton::Active()) return 0;
  // Opposite buttons cancel to 0, while two that both point up by 1 give 2.
  int sum = 0;
  for (const MobileInputButton* button : MobileInputButton::ActiveInputs()) sum += button->Direction().y;
  return sum;
}

int GameplayInput::RotationalInput() {
  if (Input::GetKey(Key::Right) || Input::GetKey(Key::D)) return 1;
  if (Input::GetKey(Key::Left) || Input::GetKey(Key::A)) return -1;
  if (!MobileInputButton::Active()) return 0;
  int sum = 0;
  for (const MobileInputButton* button : MobileInputButton::ActiveInputs()) sum += button->Direction().x;
  return sum;
}

}  // namespace zarnock
