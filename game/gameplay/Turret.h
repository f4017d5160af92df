#pragma once
// A sticky body that fires bullets from its muzzle. Its template's own
// firing animation calls SpawnBullet by name, so the rhythm is template
// data. A new turret is not Stable until the end of its first frame; until
// then the lethal-trash spawn check may remove it again.

#include "game/gameplay/GameSession.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class Turret : public platform::Component, public SessionMember {
 public:
  static constexpr const char* BULLET_TEMPLATE = "Content/TurretBullet";
  static constexpr const char* SPAWN_SOUND_TEMPLATE = "Effects/TurretBulletSoundSpawn";

  static void Describe(platform::TypeBuilder<Turret>& t);

  /// Set for good at the end of the turret's first frame.
  bool Stable() const { return _stable; }
  /// Fires one bullet from the muzzle, with the muzzle's world rotation, and
  /// creates the firing sound there. Called by the template's animation.
  void SpawnBullet();

 protected:
  void OnStarted() override;

 private:
  platform::Routine BecomeStable();

  /// The muzzle: bullets start at its world position and rotation.
  platform::Ref<platform::Object> _bulletSpawnPoint;
  bool _stable = false;
};

}  // namespace zarnock
