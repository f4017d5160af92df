/*
 * Fires bullets on request and holds back the turret's stable flag until its first frame has
 * ended.
 */
#include "game/gameplay/Turret.h"

#include <cassert>

#include "game/gameplay/GameSession.h"
#include "game/gameplay/TurretBullet.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"

namespace zarnock {

namespace {
// The templates this class spawns, prepared by the session ahead of play.
const bool SPAWNS = GameSession::SpawnsTemplates({Turret::BULLET_TEMPLATE, Turret::SPAWN_SOUND_TEMPLATE});
}  // namespace

using platform::Object;
using platform::Quat;
using platform::Resources;
using platform::Template;
using platform::Vec3;

void Turret::Describe(platform::TypeBuilder<Turret>& t) {
  t.Field("_bulletSpawnPoint", &Turret::_bulletSpawnPoint);
  // The template's animation finds the method through this string, so changing it here alone would
  // stop the turret from firing.
  t.Operation("SpawnBullet", &Turret::SpawnBullet);
}

void Turret::OnStarted() { StartRoutine(BecomeStable()); }

platform::Routine Turret::BecomeStable() {
  // Suspends the routine, so the flag is still false while the rest of the first frame runs.
  co_await platform::EndOfFrame{};
  _stable = true;
}

void Turret::SpawnBullet() {
  assert(_bulletSpawnPoint && "a Turret needs its _bulletSpawnPoint");
  // Without a muzzle the turret fires from its own centre.
  const Object* muzzle = _bulletSpawnPoint ? _bulletSpawnPoint.Get() : GetObject();
  Vec3 p = muzzle->Position();
  Object* bullet = SpawnInSession(*Resources::Require<Template>(BULLET_TEMPLATE), p, muzzle->Rotation());
  // Init gives the bullet its owner, which it needs to ignore contacts with the turret it starts
  // in, and fixes whether the shot counts as the player's.
  if (auto* b = bullet->Find<TurretBullet>()) b->Init(*this);
  SpawnInSession(*Resources::Require<Template>(SPAWN_SOUND_TEMPLATE), p, Quat::Identity());
}

ZK_COMPONENT(Turret, "Turret");

}  // namespace zarnock
