#pragma once
// Lethal trash: destroys whatever part of the ship's clump it touches (the
// sticky body's own contact handler does that). It also guards the spawn:
// its trigger area removes a newer lethal trash, or a turret still in its
// first frame, whose spawn-check collider (layer "DeathTrashSpawnCheck")
// lands inside it, and tells the spawner to try that kind again.

#include "game/gameplay/GameSession.h"
#include "platform/core/Component.h"
#include "platform/core/Contact.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class DeathTrash : public platform::Component, public SessionMember {
 public:
  static void Describe(platform::TypeBuilder<DeathTrash>&) {}

  /// Fired when the spawn check removed a newer lethal trash (the current
  /// session's onDeathTrashSpawnFailed).
  static inline const SessionEvent<&GameSession::onDeathTrashSpawnFailed> onSpawnFailed{};
  /// Fired when the spawn check removed a turret in its first frame (the
  /// current session's onTurretSpawnPrevented).
  static inline const SessionEvent<&GameSession::onTurretSpawnPrevented> onTurretSpawnPrevented{};

  /// A new one each time the component is enabled: higher means later.
  int Id() const { return _id; }

 protected:
  void OnEnabled() override;
  void OnTriggerBegin(const platform::TriggerContact& contact) override;

 private:
  int _id = 0;
};

}  // namespace zarnock
