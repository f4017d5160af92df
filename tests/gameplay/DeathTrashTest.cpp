// The lethal-trash spawn check: the newer of two lethal trash goes, a
// turret in its first frame goes, a stable turret stays.

#include "game/gameplay/DeathTrash.h"

#include <gtest/gtest.h>

#include "Arena.h"
#include "Recorder.h"
#include "TestEngine.h"
#include "game/gameplay/Turret.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

using namespace platform;
using testing_support::Journaled;
using testing_support::Recorder;
using testing_support::SpawnAt;
using testing_support::ArenaEngine;
using zarnock::DeathTrash;

namespace {

// Both events are static and the callbacks capture this, so the destructor must unsubscribe them
// or a later test would call into a dead object. Each test declares it after the engine, which
// means it is torn down first, while the engine still runs.
struct Counts {
  int spawnFailed = 0, turretPrevented = 0;
  Callback a = Callback::Lambda([this] { ++spawnFailed; });
  Callback b = Callback::Lambda([this] { ++turretPrevented; });
  Counts() {
    DeathTrash::onSpawnFailed.Subscribe(a);
    DeathTrash::onTurretSpawnPrevented.Subscribe(b);
  }
  ~Counts() {
    DeathTrash::onSpawnFailed.Unsubscribe(a);
    DeathTrash::onTurretSpawnPrevented.Unsubscribe(b);
  }
};

}  // namespace

TEST(DeathTrash, TheNewerOfTwoOverlappingLethalTrashIsRemovedOnce) {
  ArenaEngine t;
  Counts counts;
  Object* older = SpawnAt("Fixture/Death", {0, 0});
  // Half a unit apart the two overlap. The larger Id is what marks this one as the newer.
  Object* newer = SpawnAt("Fixture/Death", {0.5f, 0});
  EXPECT_LT(older->Find<DeathTrash>()->Id(), newer->Find<DeathTrash>()->Id());
  t.Steps();
  // Only the older object is read through its pointer. The newer one is checked through the
  // journal, which also proves it went exactly once.
  EXPECT_FALSE(older->DestroyRequested());
  EXPECT_EQ(counts.spawnFailed, 1);
  EXPECT_EQ(counts.turretPrevented, 0);
  EXPECT_EQ(Journaled("death:destroyed"), 1);
}

TEST(DeathTrash, TurretInItsFirstFrameIsRemovedAStableOneIsLeftAlone) {
  ArenaEngine t;
  Counts counts;
  Object* stable = SpawnAt("Content/Turret", {0, 0});
  // The first turret needs a frame of its own to become stable before any lethal trash exists.
  t.Frame();
  ASSERT_TRUE(stable->Find<zarnock::Turret>()->Stable());

  SpawnAt("Fixture/Death", {0, 0});
  SpawnAt("Content/Turret", {0.2f, 0});
  t.Steps();
  EXPECT_FALSE(stable->DestroyRequested());
  EXPECT_EQ(Journaled("turret:destroyed"), 1);
  EXPECT_EQ(counts.turretPrevented, 1);
  EXPECT_EQ(counts.spawnFailed, 0);
}
