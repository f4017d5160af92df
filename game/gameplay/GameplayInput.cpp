/*
 * Resolves each steering axis in a fixed order: the positive keys, the negative keys, then the sum
 * over the session's held buttons. The axes are independent, so a key held on one leaves the
 * buttons working on the other.
 */
#include "game/gameplay/GameplayInput.h"

#include "game/gameplay/GameSession.h"
#include "game/gameplay/MobileInputButton.h"
#include "platform/core/Input.h"

namespace zarnock {

using platform::Input;
using platform::Key;

int GameplayInput::VerticalInput(const GameSession* session) {
  if (Input::KeyHeld(Key::Up) || Input::KeyHeld(Key::W)) return 1;
  if (Input::KeyHeld(Key::Down) || Input::KeyHeld(Key::S)) return -1;
  if (!session || !session->HasTouchButtons()) return 0;
  int sum = 0;
  // Opposite buttons (1 and -1) cancel to 0, while two with y = 1 give 2.
  for (const MobileInputButton* button : session->HeldButtons()) sum += button->Direction().y;
  return sum;
}

int GameplayInput::RotationalInput(const GameSession* session) {
  if (Input::KeyHeld(Key::Right) || Input::KeyHeld(Key::D)) return 1;
  if (Input::KeyHeld(Key::Left) || Input::KeyHeld(Key::A)) return -1;
  if (!session || !session->HasTouchButtons()) return 0;
  int sum = 0;
  for (const MobileInputButton* button : session->HeldButtons()) sum += button->Direction().x;
  return sum;
}

}  // namespace zarnock
