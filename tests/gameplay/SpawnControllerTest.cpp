// The spawner's schedule: what the first step creates, the delay curves,
// the draw order of the initial momentum and the retry after an undone spawn.

#include "game/gameplay/SpawnController.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Arena.h"
#include "Recorder.h"
#include "TestEngine.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsBody.h"

using namespace platform;
using testing_support::Recorder;
using testing_support::SpawnAt;
using testing_support::ArenaEngine;
using zarnock::SpawnController;
using SpawnType = zarnock::SpawnController::SpawnType;

namespace {

// Cuts the 8 characters of ":created" off matching journal entries and keeps their order, so the
// result lists names in the order of creation. An entry with no name before the suffix is dropped.
std::vector<std::string> Created() {
  std::vector<std::string> out;
  for (const auto& e : Recorder::Journal())
    if (e.size() > 8 && e.compare(e.size() - 8, 8, ":created") == 0) out.push_back(e.substr(0, e.size() - 8));
  return out;
}

SpawnController* StartSpawner() { return testing_support::AddInSession<SpawnController>("Spawner"); }

}  // namespace

TEST(SpawnController, FirstStepCreatesOneOfEachInOrderAndTheFirstTNTAbout2_30sLater) {
  ArenaEngine t;
  SpawnAt("Fixture/Ship", {0, 0});
  SpawnController* spawner = StartSpawner();
  t.Steps();
  EXPECT_EQ(Created(), (std::vector<std::string>{"death", "turret", "small", "medium", "large"}));
  // TNT is the one kind not created in the first step. Its first deadline is the delay curve's
  // value at 0, counted from time 0.
  EXPECT_NEAR(spawner->NextSpawnAt(SpawnType::TNT), 2.302585f, 1e-4f);

  ASSERT_TRUE(t.RunUntil([] { return testing_support::Journaled("tnt:created") == 1; }, 400));
  EXPECT_NEAR(Time::GameTime(), 2.30f, 0.03f);
}

TEST(SpawnController, DelayCurvesFollowTheTable) {
  struct Row {
    float x, tnt, turret, deathA;
  };
  // TNT and turret share values up to 200 and part at their lower limits: at 300 and 600 TNT stays
  // at 0.5 while the turret stays at 0.3. The lethal trash column is the base delay, before the
  // random factor is applied.
  const Row rows[] = {
      {0, 2.30f, 2.30f, 4.61f},
      {60, 1.39f, 1.39f, 3.49f},
      {200, 0.51f, 0.51f, 2.10f},
      {300, 0.5f, 0.3f, 1.49f},
      {600, 0.5f, 0.3f, 0.5f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("x = " + std::to_string(r.x));
    EXPECT_NEAR(SpawnController::TNTSpawnDelay(r.x), r.tnt, 0.005f);
    EXPECT_NEAR(SpawnController::TurretSpawnDelay(r.x), r.turret, 0.005f);
    EXPECT_NEAR(SpawnController::DeathTrashBaseDelay(r.x), r.deathA, 0.005f);
  }
}

TEST(SpawnController, SchedulesEachKindFromTheMomentItWasCreated) {
  ArenaEngine t;
  SpawnAt("Fixture/Ship", {0, 0});
  SpawnController* spawner = StartSpawner();
  t.Steps();
  float now = Time::GameTime();
  float death = spawner->NextSpawnAt(SpawnType::TrashDeath) - now;
  // The lethal delay is its base of 4.605 s times a random factor from 0.6 to 1.6, so roughly 2.76
  // to 7.37 s. The extra 0.03 here and below covers the physics step that may lie between the
  // creation and the reading of the clock.
  EXPECT_GE(death, 0.6f * 4.605f - 0.03f);
  EXPECT_LE(death, 1.6f * 4.605f + 0.03f);
  EXPECT_NEAR(spawner->NextSpawnAt(SpawnType::TrashSmall) - now, 0.65f, 0.03f);
  EXPECT_NEAR(spawner->NextSpawnAt(SpawnType::TrashMedium) - now, 2.5f, 0.03f);
  EXPECT_NEAR(spawner->NextSpawnAt(SpawnType::TrashLarge) - now, 4.0f, 0.03f);
}

TEST(SpawnController, InitialMomentumDrawsVxThenVyThenSpin) {
  ArenaEngine t;
  Object* body = SpawnAt("Fixture/Body", {0, 0});
  // Seeded after the body is spawned, so nothing drawn during spawning can shift the sequence.
  // Each expected value is drawn in its own statement to fix the order; seeding again with 42
  // makes ApplyInitialMomentum see the same three numbers. Swapping two draws inside it would fail
  // here.
  Random::Seed(42);
  float vx = Random::Between(-0.75f, 0.0f);
  float vy = Random::Between(-0.2f, 0.2f);
  float s = Random::Between(-0.75f, 0.75f);
  Random::Seed(42);
  SpawnController::ApplyInitialMomentum(*body, 1.5f);
  Vec2 v = body->Find<PhysicsBody>()->Velocity();
  // The horizontal speed is drawn from -0.75 to 0, so a new body drifts left or stands still; the
  // factor 1.5 stretches that to -1.125.
  EXPECT_FLOAT_EQ(v.x, vx * 1.5f);
  EXPECT_FLOAT_EQ(v.y, vy);  // the vertical part is not scaled
  EXPECT_FLOAT_EQ(testing_support::StickyOf(body).torque, s * 1.5f);
}

TEST(SpawnController, SpawnUndoneByTheSpawnCheckIsRetriedHalfASecondLater) {
  ArenaEngine t;
  SpawnAt("Fixture/Ship", {0, 0});
  // An older lethal trash whose spawn-check area covers the whole spawn
  // column: every new lethal trash and turret lands inside it.
  Object* guard = SpawnAt("Fixture/Death", {25, 0});
  // The scale is what widens the guard's check area over the spawn column.
  guard->SetLocalScale({20, 20, 20});
  SpawnController* spawner = StartSpawner();
  t.Steps();
  float now = Time::GameTime();
  // Two creations are the guard itself and the spawner's own lethal trash. Only the newcomer is
  // destroyed, because the older body wins.
  EXPECT_EQ(testing_support::Journaled("death:created"), 2);
  EXPECT_EQ(testing_support::Journaled("death:destroyed"), 1);
  EXPECT_EQ(testing_support::Journaled("turret:destroyed"), 1);
  // The retry delay replaces the normal one, which for lethal trash would be at least 2.7 s. The
  // tolerance is just over one physics step of 0.02 s.
  EXPECT_NEAR(spawner->NextSpawnAt(SpawnType::TrashDeath), now + SpawnController::SPAWN_RETRY_DELAY, 0.021f);
  EXPECT_NEAR(spawner->NextSpawnAt(SpawnType::Turret), now + SpawnController::SPAWN_RETRY_DELAY, 0.021f);
  EXPECT_FALSE(guard->DestroyRequested());

  // Just past the 0.5 s retry, enough for one more attempt of each kind. The guard is still there,
  // so both are undone again.
  t.Seconds(0.52);
  EXPECT_EQ(testing_support::Journaled("death:destroyed"), 2);
  EXPECT_EQ(testing_support::Journaled("turret:destroyed"), 2);
}
