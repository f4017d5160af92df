/*
 * Turns the ship's torque into a horizontal anchor, with the vertical one fixed at the middle.
 */
#include "game/screens/SetAnchorForPlayerTorque.h"

#include <algorithm>

#include "game/gameplay/Player.h"

namespace zarnock {

// Torque 2 gives 2 * 0.125 = 0.25; torque 8 gives -0.5, held at -0.25.
float SetAnchorForPlayerTorque::AnchorFor(float torque) {
  return std::clamp((TORQUE_FACTOR - torque) * ANCHOR_PER_TORQUE, MIN_ANCHOR, MAX_ANCHOR);
}

platform::Vec2 SetAnchorForPlayerTorque::AnchorForShip(const Player& ship) const {
  return {AnchorFor(ship.Torque()), 0.5f};
}

ZK_COMPONENT(SetAnchorForPlayerTorque, "SetAnchorForPlayerTorque");

}  // namespace zarnock
