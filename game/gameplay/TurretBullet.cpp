#include "game/gameplay/TurretBullet.h"

#include <cassert>

#include "game/gameplay/GameSession.h"
#include "game/gameplay/Sticky.h"
#include "game/gameplay/Turret.h"
#include "game/gameplay/Visuals.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/physics/PhysicsBody.h"

namespace zarnock {

namespace {
// The templates this class spawns, prepared by the session ahead of play.
const bool SPAWNS = GameSession::SpawnsTemplates({TurretBullet::COLLIDE_SOUND_TEMPLATE});
}  // namespace

using platform::Object;

void TurretBullet::Init(Turret& owner) {
  _owner = &owner;
  const Sticky* sticky = owner.GetObject()->Find<Sticky>();
  assert(sticky && "a Turret needs a Sticky on its object");
  _wasShotFromPlayer = sticky && sticky->IsConnectedToPlayer();
}

Object* TurretBullet::Owner() const {
  Turret* owner = _owner.Get();
  return owner ? owner->GetObject() : nullptr;
}

void TurretBullet::OnCreated() { _rb = GetObject()->Find<platform::PhysicsBody>(); }

void TurretBullet::OnPhysicsStep() {
  // Contacts must not push the bullet off its line: it keeps no velocity
  // of its own, whatever it touched in the last step.
  if (_rb) _rb->SetVelocity({0, 0});
  Object* o = GetObject();
  o->SetPosition(o->Position() + o->Right() * SPEED);
}

void TurretBullet::OnContactBegin(const platform::Contact& contact) {
  Object* self = GetObject();
  // The bullet ended at an earlier contact of the same step.
  if (self->DestroyRequested() || !contact.otherObject) return;
  Turret* owner = _owner.Get();
  if (owner && contact.otherObject->Find<Turret>() == owner) return;
  platform::Vec3 p = self->Position();
  SpawnInSession(*platform::Resources::Require<platform::Template>(COLLIDE_SOUND_TEMPLATE), p,
                 platform::Quat::Identity());
  Object::Destroy(self);
  if (!contact.otherObject->Find<Sticky>()) Visuals::Spawn(Session(), p, THUD_VISUALS_BUCKET, 1, false);
}

ZK_COMPONENT(TurretBullet, "TurretBullet");

}  // namespace zarnock
