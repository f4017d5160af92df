#pragma once
// Holds its object at a fixed world rotation whatever its parents do. The
// check runs in every physics step, every frame update and every after
// update, so no phase of the frame sees the object turned.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"

namespace vantrel {

class ForceWorldRotation : public platform::Component {
 public:
  /// Rotations closer than this (four-component dot product) count as equal.
  static constexpr float MATCH_DOT = 0.999999f;

  /// The world rotation to hold.
  platform::Quat rotation = platform::Quat::Identity();

  static void Describe(platform::TypeBuilder<ForceWorldRotation>& t);

 protected:
  void OnPhysicsStep() override { Apply(); }
  void OnFrameUpdate() override { Apply(); }
  void OnAfterUpdate() override { Apply(); }

 private:
  void Apply();
};

}  // namespace vantrel
