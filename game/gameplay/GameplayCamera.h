#pragma once
// Keeps the gameplay camera level with the ship horizontally, 5 units ahead
// of it, and tells the framing component which 16 by 9 world rectangle must
// be visible. It never follows the ship vertically. Runs after the ship and
// before the framing component, so each frame is framed on the rectangle
// set in that same frame.

#include "game/gameplay/GameSession.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace vantrel {
class CameraRectPositioner2D;
}  // namespace vantrel

namespace zarnock {

class GameplayCamera : public platform::Component, public SessionMember {
 public:
  static constexpr int EXEC_ORDER = -1;

  static void Describe(platform::TypeBuilder<GameplayCamera>&) {}

  int ExecutionOrder() const override { return EXEC_ORDER; }

 protected:
  void OnCreated() override;
  void OnFrameUpdate() override;

 private:
  void MoveToPlayer();
  void UpdateCameraPositionerWorldRect();

  /// The camera's target point relative to the ship; only x is used.
  static constexpr platform::Vec3 _playerOffset{5, 0, 0};
  /// World units that must be visible, width by height.
  static constexpr platform::Vec2 _coreDisplaySize{16, 9};

  vantrel::CameraRectPositioner2D* _cameraPositioner = nullptr;
  /// The session whose ship the camera follows (found on first use).
};

}  // namespace zarnock
