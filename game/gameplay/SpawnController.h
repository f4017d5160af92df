#pragma once
// Fills the world ahead of the ship. Once per physics step it looks at six
// kinds of thing; each kind that is due is created 25 units ahead of the
// ship at a random height and rotation. Ordinary trash comes at fixed
// intervals; lethal trash, turrets and TNT come faster the longer the game
// lasts, along logarithmic curves with floors. A spawn undone by the
// lethal-trash spawn check is retried half a second later.

#include <array>

#include "game/gameplay/GameSession.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
class Object;
class Template;
}  // namespace platform

namespace zarnock {

class SpawnController : public platform::Component, public SessionMember {
 public:
  /// Indexes the schedule; also the order in which kinds are looked at.
  enum class SpawnType : int { TrashDeath = 0, Turret = 1, TNT = 2, TrashSmall = 3, TrashMedium = 4, TrashLarge = 5 };
  static constexpr int SPAWN_TYPE_COUNT = 6;

  /// Seconds until a kind whose spawn was undone is tried again.
  static constexpr float SPAWN_RETRY_DELAY = 0.5f;
  static constexpr float MINMAX_Y_RANGE = 4.0f;
  static constexpr float X_SPAWN_OFFSET = 25.0f;
  static constexpr float MAX_SPAWN_X_VELOCITY = 0.75f;
  static constexpr float MINMAX_SPAWN_Y_VELOCITY = 0.2f;
  /// Degrees per physics step.
  static constexpr float MINMAX_SPAWN_TORQUE = 0.75f;
  static constexpr float DEATH_TRASH_HEIGHT_FACTOR = 1.4f;
  static constexpr float DEATH_TRASH_SCALE = 1.4f;
  static constexpr float TRASH_SMALL_DELAY = 0.65f;
  static constexpr float TRASH_MEDIUM_DELAY = 2.5f;
  static constexpr float TRASH_LARGE_DELAY = 4.0f;
  static constexpr float TNT_MAGNITUDE = 1.2f;
  static constexpr float TRASH_SMALL_MAGNITUDE = 1.5f;
  static constexpr float TRASH_MEDIUM_MAGNITUDE = 1.2f;
  static constexpr float TRASH_LARGE_MAGNITUDE = 0.8f;
  static constexpr const char* TURRET_TEMPLATE = "Content/Turret";
  static constexpr const char* TNT_TEMPLATE = "Content/TNT";

  static void Describe(platform::TypeBuilder<SpawnController>&) {}

  /// Seconds of game time since spawning started (about the distance flown).
  float x() const;
  /// Creates the kind if it is due and schedules its next one.
  void MaybeSpawn(SpawnType type);
  /// Game time at or after which the kind is due next.
  float NextSpawnAt(SpawnType type) const { return _nextSpawnAt[static_cast<int>(type)]; }

  /// Seconds between TNTs at `x` seconds of play.
  static float TNTSpawnDelay(float x);
  /// Seconds between turrets at `x` seconds of play.
  static float TurretSpawnDelay(float x);
  /// The lethal-trash base delay a at `x`; the actual delay is drawn from
  /// [0.6 a, 1.6 a].
  static float DeathTrashBaseDelay(float x);

  /// Creates the template, without a parent, 25 units ahead of the ship at a
  /// random height in [-4, 4] and a random rotation about z.
  platform::Object* Spawn(const platform::Template& tmpl);
  /// Gives a spawned body a drift towards the ship and a spin; `magnitude`
  /// scales the horizontal speed and the spin.
  static void ApplyInitialMomentum(platform::Object& object, float magnitude);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnPhysicsStep() override;

 private:
  void HandleDeathTrashSpawnFailed();
  void HandleTurretSpawnFailed();
  /// The delay until the kind is due again, `x` seconds into the game.
  static float NextDelay(SpawnType type, float x);
  void Create(SpawnType type);
  void SpawnDeathTrash();
  platform::Object* SpawnFromBucket(const char* bucket);
  float ShipX() const;

  float _startTime = 0;
  std::array<float, SPAWN_TYPE_COUNT> _nextSpawnAt{};
  /// The session whose ship this spawner follows, while enabled.
};

}  // namespace zarnock
