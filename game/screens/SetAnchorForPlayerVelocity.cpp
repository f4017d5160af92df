/*
 * Feeds the ship's vertical speed to AnchorFor, which does not clamp: 6 gives 1.25.
 */
#include "game/screens/SetAnchorForPlayerVelocity.h"

#include "game/gameplay/Player.h"

namespace zarnock {

platform::Vec2 SetAnchorForPlayerVelocity::AnchorForShip(const Player& ship) const {
  return {0.5f, AnchorFor(ship.Velocity().y)};
}

ZK_COMPONENT(SetAnchorForPlayerVelocity, "SetAnchorForPlayerVelocity");

}  // namespace zarnock
