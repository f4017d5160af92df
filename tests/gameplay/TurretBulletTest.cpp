// Bullets: straight flight per physics step, their own turret ignored,
// the player's-shot flag fixed at firing, and how they end.

#include "game/gameplay/TurretBullet.h"

#include <cmath>

#include <gtest/gtest.h>

#include "Arena.h"
#include "Recorder.h"
#include "game/gameplay/Sticky.h"
#include "game/gameplay/Turret.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

using namespace platform;
using testing_support::ArenaEngine;
using testing_support::Journaled;
using testing_support::SpawnAt;
using testing_support::StickyOf;
using zarnock::Turret;
using zarnock::TurretBullet;

namespace {

TurretBullet* LastBullet(ArenaEngine& t) {
  auto all = t.engine().FindAll<TurretBullet>();
  return all.empty() ? nullptr : all.back();
}

}  // namespace

TEST(TurretBullet, MovesNineUnitsAlongItsFacingIn100PhysicsSteps) {
  ArenaEngine t;
  Object* b = SpawnAt("Content/TurretBullet", {1, 2}, 30);
  t.Steps(100);
  EXPECT_NEAR(b->Position().x, 1 + 9 * std::cos(30 * DEG2RAD), 1e-3f);
  EXPECT_NEAR(b->Position().y, 2 + 9 * std::sin(30 * DEG2RAD), 1e-3f);
}

TEST(TurretBullet, IgnoresItsOwnTurretAndEndsOnAnythingElse) {
  ArenaEngine t;
  SpawnAt("Fixture/Ship", {0, 4});
  auto* turret = SpawnAt("Content/Turret", {0, 0})->Find<Turret>();
  // Starts inside its own turret, then flies on towards a lethal trash.
  Ref<Object> b = SpawnAt("Content/TurretBullet", {0.3f, 0});
  b->Find<TurretBullet>()->Init(*turret);
  t.Steps(2);
  EXPECT_TRUE(b);
  EXPECT_EQ(Journaled("TurretBulletSoundCollide:created"), 0);

  SpawnAt("Fixture/Death", {1.6f, 0});
  ASSERT_TRUE(t.RunUntil([&] { return !b; }, 60));
  EXPECT_EQ(Journaled("TurretBulletSoundCollide:created"), 1);
  t.Frames(2);
  EXPECT_EQ(Journaled("thud:created"), 1);  // lethal trash is no sticky body
}

TEST(TurretBullet, EndsOnASecondTurretWithTheCollideSoundOnly) {
  ArenaEngine t;
  SpawnAt("Fixture/Ship", {0, 4});
  auto* turret = SpawnAt("Content/Turret", {0, 0})->Find<Turret>();
  SpawnAt("Content/Turret", {2, 0});
  turret->SpawnBullet();
  Ref<Object> b = LastBullet(t)->GetObject();
  ASSERT_TRUE(t.RunUntil([&] { return !b; }, 60));
  EXPECT_EQ(Journaled("TurretBulletSoundCollide:created"), 1);
  t.Frames(2);
  EXPECT_EQ(Journaled("thud:created"), 0);  // a sticky body handles its own hit
}

TEST(TurretBullet, ThePlayersShotFlagIsFixedWhenFired) {
  ArenaEngine t;
  Object* ship = SpawnAt("Fixture/Ship", {0, 0});
  Object* attached = SpawnAt("Content/Turret", {0, 1}, 90);
  Object* loose = SpawnAt("Content/Turret", {5, 1}, 90);
  StickyOf(ship).Absorb(StickyOf(attached));

  attached->Find<Turret>()->SpawnBullet();
  TurretBullet* fromClump = LastBullet(t);
  loose->Find<Turret>()->SpawnBullet();
  TurretBullet* fromLoose = LastBullet(t);
  EXPECT_TRUE(fromClump->WasShotFromPlayer());
  EXPECT_FALSE(fromLoose->WasShotFromPlayer());

  // Joining the clump later does not change a bullet already fired, and a
  // bullet keeps its flag after its turret is gone.
  StickyOf(ship).Absorb(StickyOf(loose));
  Object::Destroy(attached);
  t.Frame();
  EXPECT_FALSE(fromLoose->WasShotFromPlayer());
  EXPECT_EQ(fromClump->Owner(), nullptr);
  EXPECT_TRUE(fromClump->WasShotFromPlayer());
}
