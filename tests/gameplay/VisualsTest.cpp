/*
 * Queues bursts of effect visuals and checks what appears, in which order, where and when. Each
 * test builds a Fixture, calls Visuals::Spawn on its session and then steps the engine, since no
 * visual exists until a frame has run. Results are read from the engine's root objects by name
 * prefix, so a visual parented to something else would not be counted.
 */
#include "game/gameplay/Visuals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Arena.h"
#include "TestEngine.h"
#include "game/gameplay/GameSession.h"
#include "game/gameplay/Player.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"

using platform::Vec3;
using testing_support::TestEngine;
using zarnock::Visuals;

namespace {

struct Fixture {
  // Declaration order matters: the engine must exist before the session starts, and the session
  // before the ship is spawned into it.
  TestEngine t{{.content = "gameplay"}};
  platform::Object* session = testing_support::StartGameSession();
  platform::Object* ship = testing_support::SpawnInSession("Bodies/Ship");
  zarnock::GameSession* Session() { return session->Find<zarnock::GameSession>(); }

  /// Names of the effect visuals created so far, in creation order.
  std::vector<std::string> Created() {
    std::vector<std::string> names;
    for (platform::Object* o : t.engine().RootObjects())
      if (o->Name().rfind("Fx", 0) == 0) names.push_back(o->Name());
    return names;
  }
  platform::Object* Find(const char* name) { return t.engine().FindObject(name); }
};

}  // namespace

TEST(VisualsTest, ShortBucketIsUsedRoundAndRoundInStoredOrder) {
  Fixture f;
  // Three visuals from a bucket of two: A, B, then A again, one at the first frame and one more
  // after each 0.1 s.
  Visuals::Spawn(f.Session(), {3, 1, 0}, "EffectVisualsTwo", 3, false);
  EXPECT_TRUE(f.Created().empty()) << "nothing during the call";
  f.t.Frame();
  ASSERT_EQ(f.Created(), (std::vector<std::string>{"FxA(Clone)"}));
  EXPECT_EQ(f.Find("FxA(Clone)")->Position(), Vec3(3, 1, 0)) << "the first sits on the point";
  f.t.Seconds(0.1);
  EXPECT_EQ(f.Created().size(), 2u);
  f.t.Seconds(0.1);
  EXPECT_EQ(f.Created(), (std::vector<std::string>{"FxA(Clone)", "FxB(Clone)", "FxA(Clone)"}));
  for (platform::Object* o : f.t.engine().RootObjects()) {
    if (o->Name().rfind("Fx", 0) == 0) {
      // Later visuals may be scattered, but no further than 2 units from the point; the small
      // extra absorbs float rounding.
      EXPECT_LE((o->Position() - Vec3(3, 1, 0)).Length(), 2.0f + 1e-5f);
    }
  }
}

TEST(VisualsTest, PrependedShotVisualComesFirstAndTheStaggerIgnoresSlowMotion) {
  Fixture f;
  // With game time stopped, the second visual can arrive only if the stagger counts unscaled time.
  platform::Time::SetTimeScale(0);
  // The prepended visual comes on top of the count, so asking for 1 gives two.
  Visuals::Spawn(f.Session(), {0, 0, 0}, "EffectVisualsThud", 1, true);
  f.t.Frame();
  EXPECT_EQ(f.Created(), (std::vector<std::string>{"FxS(Clone)"}));
  f.t.Seconds(0.1);
  EXPECT_EQ(f.Created(), (std::vector<std::string>{"FxS(Clone)", "FxA(Clone)"}));
}

TEST(VisualsTest, NothingForZeroVisualsAndPendingOnesDieWithTheShip) {
  Fixture f;
  Visuals::Spawn(f.Session(), {0, 0, 0}, "EffectVisualsThud", 0, false);
  Visuals::Spawn(f.Session(), {0, 0, 0}, "EffectVisualsTwo", 2, false);
  f.t.Frame();
  // The one visual belongs to the second call; its partner is still waiting for the stagger.
  EXPECT_EQ(f.Created().size(), 1u);
  platform::Object::Destroy(f.ship);
  // Several stagger intervals pass, so a visual that outlived the ship would have shown up.
  f.t.Seconds(0.5);
  EXPECT_EQ(f.Created().size(), 1u);
}

TEST(VisualsTest, BadBucketsAreReportedNotFatal) {
  Fixture f;
  Visuals::Spawn(f.Session(), {0, 0, 0}, "EffectVisualsNope", 1, false);
  // Both errors are logged before the call returns: an unknown bucket by its own name, a broken
  // one by the entry it cannot find.
  EXPECT_EQ(f.t.log().CountContaining(platform::LogLevel::Error, "\"EffectVisualsNope\""), 1);
  Visuals::Spawn(f.Session(), {0, 0, 0}, "EffectVisualsBroken", 1, false);
  EXPECT_EQ(f.t.log().CountContaining(platform::LogLevel::Error, "\"Fx/Missing\""), 1);
  f.t.Seconds(0.3);
  EXPECT_TRUE(f.Created().empty());
}
