/*
 * Turns input into the ship's motion on each physics step and passes the destruction of its body
 * on to the session. OnEnabled registers the ship with its session, and the static accessors ask
 * the current session for its ship. Vertical input changes the velocity of the physics body;
 * rotational input changes the torque of the Sticky on the same object. The two previous-input
 * fields serve both the thruster sound and ReceivedInput.
 */
#include "game/gameplay/Player.h"

#include <cassert>

#include "game/gameplay/GameplayInput.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsBody.h"
#include "vantrel/Async.h"
#include "vantrel/SoundController.h"

namespace zarnock {

using platform::Vec2;
using platform::Vec3;

void Player::Describe(platform::TypeBuilder<Player>&) {}

Player* Player::I() {
  const GameSession* session = GameSession::Current();
  return session ? session->Ship() : nullptr;
}

bool Player::Destroyed() {
  const Player* p = I();
  return p && p->_destroyed;
}

bool Player::JustReceivedInput() {
  const Player* p = I();
  return p && p->ReceivedInput();
}

Vec2 Player::Velocity() const { return _rb ? _rb->Velocity() : Vec2{}; }

float Player::Torque() const { return _sticky ? _sticky->torque : 0.0f; }

void Player::OnCreated() {
  _rb = GetObject()->Find<platform::PhysicsBody>();
  _sticky = GetObject()->Find<zarnock::Sticky>();
  // The assert checks nothing when NDEBUG is defined; the null tests in the other methods then
  // cover a missing component.
  assert(_rb && _sticky && "the ship's object carries a PhysicsBody and a Sticky");
}

void Player::OnEnabled() {
  if (GameSession* session = _session.Get()) session->RegisterShip(*this);
  if (_sticky) _sticky->torque = START_TORQUE;
  _prevVertInput = 0;
  _prevRotInput = 0;
  // Later steps pass the x velocity through unchanged, so this one call sets the ship's forward
  // speed.
  if (_rb) _rb->SetVelocity({HORIZONTAL_VELOCITY, 0});
  if (_sticky) _sticky->onDestroyed.Subscribe(platform::Callback::Of<&Player::HandleStickyDestroyed>(this));
}

void Player::OnDisabled() {
  if (GameSession* session = _session.Get()) session->UnregisterShip(*this);
  if (_sticky) _sticky->onDestroyed.Unsubscribe(platform::Callback::Of<&Player::HandleStickyDestroyed>(this));
}

void Player::OnPhysicsStep() {
  if (!_rb || !_sticky) return;
  ApplyUpDownInput();
  // Clamping follows the vertical input, so a push beyond the limit is zeroed in the same step.
  ClampUpDownPosition();
  ApplyRotationalInput();
}

void Player::ApplyUpDownInput() {
  int in = GameplayInput::VerticalInput(Session());
  if (in != 0) {
    // Compares with the last step, so holding a direction plays the sound once, while reversing it
    // plays it again.
    if (in != _prevVertInput) vantrel::SoundController::Play("thrusters");
    Vec2 v = _rb->Velocity();
    // At v.y = 1, input +1 gives 1.1, while input -1 gives -0.1 * 2.5 and so 0.75. Sign counts 0
    // as positive, so a downward push from rest is multiplied too.
    float d = static_cast<float>(in) * VERTICAL_VELOCITY_INC_STEP;
    // Pushing against the current motion turns the ship round faster.
    if (Sign(d) != Sign(v.y)) d *= VERTICAL_VELOCITY_OTHER_DIR_MULTIPLIER;
    _rb->SetVelocity({v.x, platform::Clamp(v.y + d, -MINMAX_VERTICAL_VELOCITY, MINMAX_VERTICAL_VELOCITY)});
  }
  // Stored even when 0, so releasing and pressing again counts as a change.
  _prevVertInput = in;
}

void Player::ClampUpDownPosition() {
  platform::Object* o = GetObject();
  Vec3 p = o->Position();
  if (p.y > MINMAX_Y_POS || p.y < -MINMAX_Y_POS) {
    p.y = p.y > MINMAX_Y_POS ? MINMAX_Y_POS : -MINMAX_Y_POS;
    o->SetPosition(p);
    _rb->SetVelocity({_rb->Velocity().x, 0});
  }
}

void Player::ApplyRotationalInput() {
  int in = GameplayInput::RotationalInput(Session());
  if (in != 0) {
    if (in != _prevRotInput) vantrel::SoundController::Play("thrusters");
    float t = _sticky->torque;
    // The step is negative, so positive input lowers the torque: from 2.0, input +1 gives 1.875
    // and input -1 gives 2.05. No limit is applied to the torque here.
    float b = static_cast<float>(in) * TORQUE_INC_STEP;
    if (Sign(b) != Sign(t)) b *= TORQUE_OTHER_DIR_MULTIPLIER;
    _sticky->torque = t + b;
  }
  _prevRotInput = in;
}

void Player::HandleStickyDestroyed() {
  vantrel::SoundController::Play("player-boom");
  // The fade must run on unscaled time: it lowers the time scale itself and would slow down along
  // with it.
  vantrel::Async::Create(this)->Lerp(
      1, 0, SLOW_MOTION_SECONDS, [](float scale) { platform::Time::SetTimeScale(scale); }, vantrel::TimeMode::Unscaled);
  // Set before the event fires, so listeners that ask IsDestroyed() already get true.
  _destroyed = true;
  if (GameSession* session = _session.Get()) session->onShipDestroyed.Fire();
}

ZK_COMPONENT(Player, "Player");

}  // namespace zarnock
