#pragma once
// A small decorative body that drifts and turns on its own, a fixed step
// per frame, chosen at random each time it is enabled.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class ScoreTrash : public platform::Component {
 public:
  static constexpr float DRIFT_SPEED = 0.02f;
  static constexpr float MIN_ROTATION_STEP = 0.04f;
  static constexpr float MAX_ROTATION_STEP = 0.06f;

  static void Describe(platform::TypeBuilder<ScoreTrash>&) {}

  /// World units moved per frame.
  platform::Vec3 DriftDirection() const { return _driftDirection; }
  /// Rotation applied once per frame.
  platform::Quat Rotator() const { return _rotator; }

 protected:
  void OnEnabled() override;
  void OnFrameUpdate() override;

 private:
  platform::Vec3 _driftDirection;
  platform::Quat _rotator;
};

}  // namespace zarnock
