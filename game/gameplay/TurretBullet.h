#pragma once
// A turret's bullet: flies straight along its own facing at a fixed
// distance per physics step, ignores its own turret and ends at its first
// other contact. Whether it counts as the player's shot is fixed when it is
// fired. What it does to a sticky body it hits is that body's business.

#include "game/gameplay/GameSession.h"
#include "platform/core/Component.h"
#include "platform/core/Contact.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
class PhysicsBody;
}  // namespace platform

namespace zarnock {

class Turret;

class TurretBullet : public platform::Component, public SessionMember {
 public:
  /// World units moved per physics step.
  static constexpr float SPEED = 0.09f;
  static constexpr const char* COLLIDE_SOUND_TEMPLATE = "Effects/TurretBulletSoundCollide";
  static constexpr const char* THUD_VISUALS_BUCKET = "EffectVisualsThud";

  static void Describe(platform::TypeBuilder<TurretBullet>&) {}

  /// Called once, right after the bullet is created, by the turret firing it.
  void Init(Turret& owner);
  /// The firing turret's object, or nullptr once that turret is gone.
  platform::Object* Owner() const;
  /// The firing turret was in the ship's tree when it fired.
  bool WasShotFromPlayer() const { return _wasShotFromPlayer; }

 protected:
  void OnCreated() override;
  void OnPhysicsStep() override;
  void OnContactBegin(const platform::Contact& contact) override;

 private:
  platform::PhysicsBody* _rb = nullptr;
  platform::Ref<Turret> _owner;
  bool _wasShotFromPlayer = false;
};

}  // namespace zarnock
