#pragma once
// Removes its object once it has fallen far behind the ship, run far ahead
// of it, or drifted far above or below the play area. All bounds are strict.

#include "game/gameplay/GameSession.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class DestroyWhenOffscreen : public platform::Component, public SessionMember {
 public:
  /// World units behind the ship's x (negative: to its left).
  static constexpr float MIN_X_DISTANCE_FROM_PLAYER = -13.0f;
  /// World units ahead of the ship's x.
  static constexpr float MAX_X_DISTANCE_FROM_PLAYER = 25.0f;
  /// Absolute world height, not relative to the ship.
  static constexpr float MINMAX_Y_DISTANCE = 16.0f;

  static void Describe(platform::TypeBuilder<DestroyWhenOffscreen>&) {}

  /// Requests the object's destruction when it is out of bounds.
  void CheckForDestruction();

 protected:
  void OnPhysicsStep() override { CheckForDestruction(); }
};

}  // namespace zarnock
