#pragma once
// The ship: flies right at a constant speed; vertical input changes its
// vertical speed, rotational input its spin (the spin of its sticky body,
// which turns the whole clump). It is the root of the ship's tree. When its
// body explodes, time slows to a stop within one real second.

#include "game/gameplay/GameSession.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
class PhysicsBody;
}  // namespace platform

namespace zarnock {

class Sticky;

class Player : public platform::Component, public SessionMember {
 public:
  static constexpr int EXEC_ORDER = -2;
  static constexpr float HORIZONTAL_VELOCITY = 1.0f;
  static constexpr float VERTICAL_VELOCITY_INC_STEP = 0.1f;
  static constexpr float VERTICAL_VELOCITY_OTHER_DIR_MULTIPLIER = 2.5f;
  static constexpr float MINMAX_VERTICAL_VELOCITY = 4.0f;
  static constexpr float MINMAX_Y_POS = 4.0f;
  static constexpr float TORQUE_INC_STEP = -0.05f;
  static constexpr float TORQUE_OTHER_DIR_MULTIPLIER = 2.5f;
  static constexpr float START_TORQUE = 2.0f;
  static constexpr float SLOW_MOTION_SECONDS = 1.0f;

  static void Describe(platform::TypeBuilder<Player>& t);

  /// Fired once when the ship is destroyed: the current session's
  /// onShipDestroyed under its class-wide name.
  static inline const SessionEvent<&GameSession::onShipDestroyed> onDestroyed{};

  /// The current session's ship, or nullptr. Components that know their
  /// session ask it instead.
  static Player* I();
  /// The current ship has been destroyed (false without a ship).
  static bool Destroyed();
  /// The last physics step of the current ship saw input on either axis.
  static bool JustReceivedInput();

  /// This ship has been destroyed.
  bool IsDestroyed() const { return _destroyed; }
  /// The last physics step saw input on either axis.
  bool ReceivedInput() const { return _prevVertInput != 0 || _prevRotInput != 0; }

  zarnock::Sticky* Sticky() const { return _sticky; }
  /// World units per second.
  platform::Vec2 Velocity() const;
  /// Degrees per physics step.
  float Torque() const;

  int ExecutionOrder() const override { return EXEC_ORDER; }

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnPhysicsStep() override;

 private:
  void ApplyUpDownInput();
  void ClampUpDownPosition();
  void ApplyRotationalInput();
  void HandleStickyDestroyed();
  /// +1 for values >= 0, else -1.
  static int Sign(float v) { return v >= 0 ? 1 : -1; }

  platform::PhysicsBody* _rb = nullptr;
  zarnock::Sticky* _sticky = nullptr;
  bool _destroyed = false;
  int _prevVertInput = 0;
  int _prevRotInput = 0;
};

}  // namespace zarnock
