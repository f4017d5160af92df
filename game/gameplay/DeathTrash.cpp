/*
 * Clears the spawn area when a trigger contact arrives on the spawn-check layer, using ids drawn
 * at each enabling to choose between two trashes and stability to judge a turret, then tells the
 * current session, if there is one.
 */
#include "game/gameplay/DeathTrash.h"

#include "game/gameplay/GameConfig.h"
#include "game/gameplay/Turret.h"
#include "platform/core/Object.h"

namespace zarnock {

using platform::Object;

void DeathTrash::OnEnabled() { _id = GameConfig::NewID(); }

void DeathTrash::OnTriggerBegin(const platform::TriggerContact& contact) {
  Object* other = contact.otherObject;
  if (!other || other->Layer() != GameConfig::SpawnCheckLayer()) return;
  // With ids 3 and 5, trash 3 destroys 5, while 5 returns from its own handler because 5 > 3.
  if (DeathTrash* trash = other->FindInAncestors<DeathTrash>()) {
    // Of two that meet, only the older one acts, and only once per victim.
    if (trash == this || _id > trash->_id || trash->GetObject()->DestroyRequested()) return;
    Object::Destroy(trash->GetObject());
    if (GameSession* session = Session()) session->onDeathTrashSpawnFailed.Fire();
    return;
  }
  Turret* turret = other->FindInAncestors<Turret>();
  if (!turret || turret->Stable() || turret->GetObject()->DestroyRequested()) return;
  Object::Destroy(turret->GetObject());
  if (GameSession* session = Session()) session->onTurretSpawnPrevented.Fire();
}

ZK_COMPONENT(DeathTrash, "DeathTrash");

}  // namespace zarnock
