#pragma once
// Slides its UI element along the height of its parent to show the ship's
// vertical speed: -4 at the bottom, 0 in the middle, +4 at the top.

#include "game/screens/ShipIndicator.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class SetAnchorForPlayerVelocity : public ShipIndicator {
 public:
  static constexpr float VELOCITY_OFFSET = 4.0f;
  static constexpr float ANCHOR_PER_VELOCITY = 0.125f;

  static void Describe(platform::TypeBuilder<SetAnchorForPlayerVelocity>&) {}

  /// The vertical anchor for a vertical speed in world units per second.
  static float AnchorFor(float verticalVelocity) { return (verticalVelocity + VELOCITY_OFFSET) * ANCHOR_PER_VELOCITY; }

 protected:
  platform::Vec2 AnchorForShip(const Player& ship) const override;
};

}  // namespace zarnock
