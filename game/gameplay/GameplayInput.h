#pragma once
// The two steering axes, from the keyboard or, when no key of an axis is
// held, from the on-screen buttons held in the game's session.

namespace zarnock {

class GameSession;

class GameplayInput {
 public:
  /// +1 up (Up/W, wins over down), -1 down (Down/S); else the summed
  /// vertical directions of the held on-screen buttons (unclamped).
  static int VerticalInput(const GameSession* session);
  /// +1 right (Right/D, wins over left), -1 left (Left/A); else the summed
  /// rotational directions of the held on-screen buttons (unclamped).
  static int RotationalInput(const GameSession* session);
};

}  // namespace zarnock
