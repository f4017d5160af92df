/*
 * Runs a timetable of spawns: one array holds a game-time deadline for each kind, and each physics
 * step passes every kind through MaybeSpawn. A kind that is due first gets its next deadline from
 * NextDelay and is then built by Create, which picks a template, places it and, for some kinds,
 * adds momentum. The two session failure events write into the same array, so a retry is just a
 * changed deadline. OnEnabled has to run before the first step, since the delay curves measure
 * from the start time it records.
 */
#include "game/gameplay/GameSession.h"
#include "game/gameplay/SpawnController.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "game/gameplay/DeathTrash.h"
#include "game/gameplay/GameConfig.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsBody.h"
#include "vantrel/Extensions.h"

namespace zarnock {

namespace {
// The templates this class spawns, prepared by the session ahead of play.
const bool SPAWNS = GameSession::SpawnsTemplates({SpawnController::TURRET_TEMPLATE, SpawnController::TNT_TEMPLATE});
}  // namespace

using platform::Callback;
using platform::Object;
using platform::Quat;
using platform::Random;
using platform::Resources;
using platform::Template;
using platform::Time;
using platform::Vec3;

namespace {
const char* const TRASH_DEATH_BUCKET = "TrashDeath";
const char* const TRASH_SMALL_BUCKET = "TrashSmall";
const char* const TRASH_MEDIUM_BUCKET = "TrashMedium";
const char* const TRASH_LARGE_BUCKET = "TrashLarge";
}  // namespace

// The logarithm's argument starts at 0.1 and grows with x, so the delay shrinks from -ln(0.1),
// about 2.3 s, until the floor takes over. At x = 100 it is -ln(0.35), about 1.05 s; the 0.5 s
// floor is reached near x = 203. Without the floor the result would turn negative past x = 360.
float SpawnController::TNTSpawnDelay(float x) { return std::max(0.5f, -std::log(x / 400.0f + 0.1f)); }
float SpawnController::TurretSpawnDelay(float x) { return std::max(0.3f, -std::log(x / 400.0f + 0.1f)); }
// Starts at about 4.6 s and falls more slowly than the other two curves, reaching its floor near x
// = 543.
float SpawnController::DeathTrashBaseDelay(float x) { return std::max(0.5f, -2.0f * std::log(x / 800.0f + 0.1f)); }

float SpawnController::x() const { return Time::GameTime() - _startTime; }

void SpawnController::OnEnabled() {
  float now = Time::GameTime();
  _startTime = now;
  // A zero deadline makes a kind due on the first physics step. TNT alone is held back, by about
  // 2.3 s.
  _nextSpawnAt.fill(0);
  _nextSpawnAt[static_cast<int>(SpawnType::TNT)] = now + TNTSpawnDelay(0);
  if (GameSession* session = _session.Get()) {
    session->onDeathTrashSpawnFailed.Subscribe(Callback::Of<&SpawnController::HandleDeathTrashSpawnFailed>(this));
    session->onTurretSpawnPrevented.Subscribe(Callback::Of<&SpawnController::HandleTurretSpawnFailed>(this));
  }
}

// Each callback must name the same method and object as in OnEnabled to match its subscription.
void SpawnController::OnDisabled() {
  if (GameSession* session = _session.Get()) {
    session->onDeathTrashSpawnFailed.Unsubscribe(Callback::Of<&SpawnController::HandleDeathTrashSpawnFailed>(this));
    session->onTurretSpawnPrevented.Unsubscribe(Callback::Of<&SpawnController::HandleTurretSpawnFailed>(this));
  }
}

void SpawnController::OnPhysicsStep() {
  for (int type = 0; type < SPAWN_TYPE_COUNT; ++type) MaybeSpawn(static_cast<SpawnType>(type));
}

void SpawnController::MaybeSpawn(SpawnType type) {
  float& next = _nextSpawnAt[static_cast<int>(type)];
  float now = Time::GameTime();
  // A deadline equal to the current time counts as due. The next one is counted from now, not from
  // the old deadline, so a late step creates one object and does not catch up on missed ones.
  if (now < next) return;
  // The deadline is set before the creation so that a broken template is
  // reported once per period, not on every physics step. No random draw
  // of a creation comes before its delay's.
  next = now + NextDelay(type, x());
  // A failure event fired during this call still takes effect, because its handler overwrites the
  // deadline set above.
  Create(type);
}

float SpawnController::NextDelay(SpawnType type, float x) {
  switch (type) {
    case SpawnType::TrashDeath: {
      float a = DeathTrashBaseDelay(x);
      // At x = 0 the base is about 4.6 s, so the delay falls between about 2.8 and 7.4 s; at the
      // floor it falls between 0.3 and 0.8 s.
      return Random::Between(0.6f * a, 1.6f * a);
    }
    case SpawnType::Turret: return TurretSpawnDelay(x);
    case SpawnType::TNT: return TNTSpawnDelay(x);
    case SpawnType::TrashSmall: return TRASH_SMALL_DELAY;
    case SpawnType::TrashMedium: return TRASH_MEDIUM_DELAY;
    case SpawnType::TrashLarge: return TRASH_LARGE_DELAY;
  }
  assert(false && "unknown SpawnType");
  // Reached only where assert is compiled out; a positive delay keeps an unknown kind from being
  // due on every step.
  return TRASH_SMALL_DELAY;
}

void SpawnController::Create(SpawnType type) {
  switch (type) {
    case SpawnType::TrashDeath:
      SpawnDeathTrash();
      break;
    case SpawnType::Turret:
      // Unlike TNT and ordinary trash, a turret gets no drift or spin here.
      Spawn(*Resources::Require<Template>(TURRET_TEMPLATE));
      break;
    case SpawnType::TNT:
      ApplyInitialMomentum(*Spawn(*Resources::Require<Template>(TNT_TEMPLATE)), TNT_MAGNITUDE);
      break;
    case SpawnType::TrashSmall:
      ApplyInitialMomentum(*SpawnFromBucket(TRASH_SMALL_BUCKET), TRASH_SMALL_MAGNITUDE);
      break;
    case SpawnType::TrashMedium:
      ApplyInitialMomentum(*SpawnFromBucket(TRASH_MEDIUM_BUCKET), TRASH_MEDIUM_MAGNITUDE);
      break;
    case SpawnType::TrashLarge:
      ApplyInitialMomentum(*SpawnFromBucket(TRASH_LARGE_BUCKET), TRASH_LARGE_MAGNITUDE);
      break;
  }
}

void SpawnController::SpawnDeathTrash() {
  std::string path = vantrel::Extensions::PickRandom(GameConfig::RequireBucket(TRASH_DEATH_BUCKET));
  auto tmpl = Resources::Require<Template>(path);
  float h = Random::Between(-MINMAX_Y_RANGE, MINMAX_Y_RANGE);
  float angle = Random::Between(0.0f, 360.0f);
  // The factor widens the height range from 4 to 5.6 units either side of zero, so lethal trash
  // can also appear above and below the band used by Spawn.
  Vec3 p{ShipX() + X_SPAWN_OFFSET, h * DEATH_TRASH_HEIGHT_FACTOR, 0};
  Object* o = SpawnInSession(*tmpl, p, Quat::Euler(0, 0, angle));
  o->SetLocalScale({DEATH_TRASH_SCALE, DEATH_TRASH_SCALE, DEATH_TRASH_SCALE});
}

Object* SpawnController::SpawnFromBucket(const char* bucket) {
  std::string path = vantrel::Extensions::PickRandom(GameConfig::RequireBucket(bucket));
  return Spawn(*Resources::Require<Template>(path));
}

Object* SpawnController::Spawn(const Template& tmpl) {
  float h = Random::Between(-MINMAX_Y_RANGE, MINMAX_Y_RANGE);
  float angle = Random::Between(0.0f, 360.0f);
  return SpawnInSession(tmpl, Vec3{ShipX() + X_SPAWN_OFFSET, h, 0}, Quat::Euler(0, 0, angle));
}

// Only the horizontal speed and the spin are scaled: small trash, at 1.5, drifts left at up to
// 1.125 and turns up to 1.125 degrees per step, while its vertical speed stays within 0.2. The
// random numbers are drawn even if the body or Sticky is absent, so the number of draws does not
// depend on the template.
void SpawnController::ApplyInitialMomentum(Object& object, float magnitude) {
  float vx = Random::Between(-MAX_SPAWN_X_VELOCITY, 0.0f);
  float vy = Random::Between(-MINMAX_SPAWN_Y_VELOCITY, MINMAX_SPAWN_Y_VELOCITY);
  if (auto* rb = object.Find<platform::PhysicsBody>()) rb->SetVelocity({vx * magnitude, vy});
  float s = Random::Between(-MINMAX_SPAWN_TORQUE, MINMAX_SPAWN_TORQUE);
  if (auto* sticky = object.Find<Sticky>()) sticky->torque = s * magnitude;
}

// Replaces the delay already drawn for this kind instead of adding to it.
void SpawnController::HandleDeathTrashSpawnFailed() {
  _nextSpawnAt[static_cast<int>(SpawnType::TrashDeath)] = Time::GameTime() + SPAWN_RETRY_DELAY;
}

void SpawnController::HandleTurretSpawnFailed() {
  _nextSpawnAt[static_cast<int>(SpawnType::Turret)] = Time::GameTime() + SPAWN_RETRY_DELAY;
}

// Without a session or a ship the position falls back to 0, so spawns land at x = 25.
float SpawnController::ShipX() const {
  const GameSession* session = _session.Get();
  const Player* ship = session ? session->Ship() : nullptr;
  return ship ? ship->GetObject()->Position().x : 0.0f;
}

ZK_COMPONENT(SpawnController, "SpawnController");

}  // namespace zarnock
