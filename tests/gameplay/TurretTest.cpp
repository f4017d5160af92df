// A turret is stable from the end of its first frame, and fires from its
// muzzle.

#include "game/gameplay/Turret.h"

#include <cmath>

#include <gtest/gtest.h>

#include "Arena.h"
#include "TestEngine.h"
#include "game/gameplay/TurretBullet.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

using namespace platform;
using testing_support::Journaled;
using testing_support::SpawnAt;
using testing_support::ArenaEngine;
using zarnock::Turret;
using zarnock::TurretBullet;

TEST(Turret, BecomesStableAtTheEndOfItsFirstFrame) {
  ArenaEngine t;
  auto* turret = SpawnAt("Content/Turret", {0, 0})->Find<Turret>();
  // Being created is not enough: the flag is still false here and turns true only once a whole
  // frame has run.
  EXPECT_FALSE(turret->Stable());
  t.Frame();
  EXPECT_TRUE(turret->Stable());
}

TEST(Turret, FiresFromTheMuzzleWithItsRotationAndASound) {
  ArenaEngine t;
  Object* o = SpawnAt("Content/Turret", {2, 1}, 90);
  auto* turret = o->Find<Turret>();
  turret->SpawnBullet();
  auto bullets = t.engine().FindAll<TurretBullet>();
  // Must stop the test on failure, because the lines below index the first element.
  ASSERT_EQ(bullets.size(), 1u);
  Object* b = bullets[0]->GetObject();
  EXPECT_NEAR(b->Position().x, 2, 1e-4f);
  // Facing 90 degrees points along +y, so the muzzle offset changes y alone: 1 + 0.8 = 1.8, with x
  // left at 2.
  EXPECT_NEAR(b->Position().y, 1.8f, 1e-4f);  // the muzzle is 0.8 ahead
  EXPECT_NEAR(b->ZAngle(), 90, 1e-3f);
  // A bullet without a parent is not carried along when the turret moves or turns.
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_EQ(bullets[0]->Owner(), o);
  EXPECT_EQ(Journaled("TurretBulletSoundSpawn:created"), 1);
}

TEST(Turret, TheTemplateFiresOnItsOwnAtARandomPhase) {
  testing_support::TestEngine t;  // the real content
  Object* a = SpawnAt("Content/Turret", {0, 0});
  Object* b = SpawnAt("Content/Turret", {0, 3});
  // A negative value means that turret has not fired yet, so later bullets cannot overwrite its
  // first time.
  float firstA = -1, firstB = -1;
  // The condition also does the recording: each check scans the live bullets and notes the game
  // time at which each turret's first one is seen.
  ASSERT_TRUE(t.RunUntil([&] {
    for (TurretBullet* bullet : t.engine().FindAll<TurretBullet>()) {
      if (bullet->Owner() == a && firstA < 0) firstA = Time::GameTime();
      if (bullet->Owner() == b && firstB < 0) firstB = Time::GameTime();
    }
    return firstA >= 0 && firstB >= 0;
  }, 600));
  // Created in the same frame, they still do not fire in step.
  EXPECT_GT(std::fabs(firstA - firstB), 0.05f);
}
