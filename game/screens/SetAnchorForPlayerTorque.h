#pragma once
// Slides its UI element along the width of its parent to show the ship's
// spin: torque 0 in the middle, +4 at the left edge, -4 at the right edge,
// stopping a quarter of the width outside an edge beyond +-6.

#include "game/screens/ShipIndicator.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class SetAnchorForPlayerTorque : public ShipIndicator {
 public:
  static constexpr float TORQUE_FACTOR = 4.0f;
  static constexpr float ANCHOR_PER_TORQUE = 0.125f;
  static constexpr float MIN_ANCHOR = -0.25f;
  static constexpr float MAX_ANCHOR = 1.25f;

  static void Describe(platform::TypeBuilder<SetAnchorForPlayerTorque>&) {}

  /// The horizontal anchor for a spin in degrees per physics step.
  static float AnchorFor(float torque);

 protected:
  platform::Vec2 AnchorForShip(const Player& ship) const override;
};

}  // namespace zarnock
