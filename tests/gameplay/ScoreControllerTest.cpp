/*
 * Drives the score keeper through a running engine and pins its numbers at chosen game times.
 * Tests that need a score build a Fixture, run it up to a mark and read the result back through
 * static ScoreController calls. While the ship lives, the multiplier is 1 plus a survival part
 * that gains 1 each 5 s, an avoidance part that gains 1 each 2 s with nothing attached, and a part
 * for attached bodies. At each 5 s deadline the score gains the current multiplier.
 */
#include "game/gameplay/ScoreController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Arena.h"
#include "TestEngine.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/RunReport.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"

using platform::Time;
using testing_support::TestEngine;
using zarnock::Player;
using zarnock::ScoreController;
using zarnock::Sticky;

namespace {

Sticky* Make(const char* path) {
  return testing_support::SpawnInSession(path)->Find<Sticky>();
}

struct Counter {
  int fired = 0;
  void Hit() { ++fired; }
};

// Members are initialised in declaration order, so the engine is up before anything spawns, and
// `start` is read only after the controller has been added. Keep that order: the marks in the
// tests count from `start`.
struct Fixture {
  TestEngine t{{.content = "gameplay"}};
  platform::Object* session = testing_support::StartGameSession();
  Sticky* ship = Make("Bodies/Ship");
  ScoreController* score = testing_support::AddInSession<ScoreController>("Score");
  float start = Time::GameTime();
  Counter scoreEvents, multiplierEvents;
  Fixture() {
    ScoreController::onScoreChanged.Subscribe(platform::Callback::Of<&Counter::Hit>(&scoreEvents));
    ScoreController::onMultiplierChanged.Subscribe(platform::Callback::Of<&Counter::Hit>(&multiplierEvents));
  }
  // `since` is a mark measured from `start`, not a duration: RunUntil(5) after RunUntil(4.95) runs
  // only a few frames at most. The run can end a fraction of a frame past the mark, which is why
  // checks just before a change leave a gap, such as 1.95 before 2.
  void RunUntil(float since) {
    t.RunUntil([&] { return Time::GameTime() >= start + since; });
  }
};

}  // namespace

TEST(ScoreControllerTest, NothingAttachedTimeline) {
  Fixture f;
  EXPECT_EQ(ScoreController::Multiplier(), 1);
  f.RunUntil(1.95f);
  EXPECT_EQ(ScoreController::Multiplier(), 1);
  f.RunUntil(2.0f);
  EXPECT_EQ(ScoreController::Multiplier(), 2);
  f.RunUntil(4.0f);
  EXPECT_EQ(ScoreController::Multiplier(), 3);
  f.RunUntil(4.95f);
  EXPECT_EQ(ScoreController::Score(), 0);
  // Cleared here so that the count below covers the 5 s payout alone.
  f.scoreEvents.fired = 0;
  f.RunUntil(5.0f);
  EXPECT_EQ(ScoreController::Multiplier(), 4) << "survival part counted before the period pays";
  // At 5 s the multiplier is 1 + 1 for survival + 2 for avoidance = 4, and the payout uses that 4,
  // not the 3 that held a moment earlier.
  EXPECT_EQ(ScoreController::Score(), 4);
  EXPECT_EQ(f.scoreEvents.fired, 1);
  f.RunUntil(10.0f);
  // The second payout adds 1 + 2 + 5 = 8 to the 4 already there.
  EXPECT_EQ(ScoreController::Score(), 12);
  EXPECT_EQ(ScoreController::Multiplier(), 8);
}

TEST(ScoreControllerTest, AStalledFramePaysEveryMissedPeriodWithTheNewMultiplier) {
  Fixture f;
  f.RunUntil(4.9f);
  ASSERT_EQ(ScoreController::Score(), 0);
  f.scoreEvents.fired = 0;
  // One frame that jumps to about 10.5 s of play.
  float jump = f.start + 10.5f - Time::GameTime();
  // The frame lasts a third of a second, so a scale of three times the jump moves game time by
  // exactly the jump: for 5.6 s the scale is 16.8, and 16.8 / 3 = 5.6.
  Time::SetTimeScale(jump * 3);
  f.t.engine().RunFrame(1.0 / 3.0);
  // Back to normal speed, or the marks at 14.9 and 15 s would be overshot.
  Time::SetTimeScale(1);
  ASSERT_NEAR(Time::GameTime(), f.start + 10.5f, 1e-3);
  // At 10.5 s five avoidance periods of 2 s and two survival periods of 5 s are complete. Both
  // missed payouts use the final 8, giving 16 instead of the 4 + 8 = 12 of an unbroken run, and
  // they share one event.
  EXPECT_EQ(ScoreController::Multiplier(), 1 + 5 + 2);
  EXPECT_EQ(ScoreController::Score(), 16) << "both periods, each with multiplier 8";
  EXPECT_EQ(f.scoreEvents.fired, 1);
  f.RunUntil(14.9f);
  EXPECT_EQ(ScoreController::Score(), 16) << "the next deadline is 15 s";
  f.RunUntil(15.0f);
  EXPECT_GT(ScoreController::Score(), 16);
}

TEST(ScoreControllerTest, AttachingATntAddsElevenAndResetsAvoidance) {
  Fixture f;
  f.RunUntil(3.0f);
  ASSERT_EQ(ScoreController::Multiplier(), 2);
  f.multiplierEvents.fired = 0;
  f.ship->HandleStickyCollision(*Make("Bodies/TNT"), {});
  // The avoidance point earned at 2 s is gone: 1 + 11, not 1 + 1 + 11.
  EXPECT_EQ(ScoreController::Multiplier(), 1 + 11);
  EXPECT_EQ(f.multiplierEvents.fired, 1);
  f.RunUntil(9.0f);
  EXPECT_EQ(ScoreController::Multiplier(), 1 + 1 + 11) << "only survival grows while something is attached";

  f.ship->onChildrenChanged.Fire();
  EXPECT_EQ(f.multiplierEvents.fired, 3) << "a change that alters nothing still fires (survival at 5 s, then this)";
}

TEST(ScoreControllerTest, ShootingPointsAndTheEndOfTheShip) {
  Fixture f;
  f.RunUntil(4.0f);
  ASSERT_EQ(ScoreController::Multiplier(), 3);
  ScoreController::AddPointsForShootingSomething(true);
  // Passing true triples the award, 3 x 3 = 9; passing false adds the plain multiplier, 3.
  EXPECT_EQ(ScoreController::Score(), 9);
  ScoreController::AddPointsForShootingSomething(false);
  EXPECT_EQ(ScoreController::Score(), 12);

  // Only the event is fired, which is enough to stop the periods. The multiplier stays frozen at
  // 3, so the shot below still adds 3 although 20 s have passed.
  f.ship->onDestroyed.Fire();
  f.RunUntil(20.0f);
  EXPECT_EQ(ScoreController::Score(), 12) << "periods stop with the ship";
  ScoreController::AddPointsForShootingSomething(false);
  EXPECT_EQ(ScoreController::Score(), 15) << "shooting points still count";

  auto summary = platform::RunReport::Build();
  EXPECT_EQ(summary["score"], 15);
  EXPECT_EQ(summary["multiplier"], 3);
  EXPECT_EQ(summary["highScore"], 0);
  EXPECT_EQ(summary["shipDestroyed"], true);
}

TEST(ScoreControllerTest, KeepsTheGamesRecordsForTheSummary) {
  Fixture f;
  f.RunUntil(4.0f);
  ASSERT_EQ(ScoreController::Multiplier(), 3);
  Sticky* tnt = Make("Bodies/TNT");
  f.ship->HandleStickyCollision(*tnt, {});
  ASSERT_EQ(ScoreController::Multiplier(), 1 + 11);
  platform::Object::Destroy(tnt->GetObject());
  // Gives the requested destruction time to go through before the tree is read.
  f.RunUntil(4.5f);
  ASSERT_EQ(f.ship->NumDescendents(), 0);
  EXPECT_LT(ScoreController::Multiplier(), 12);
  EXPECT_EQ(ScoreController::HighestMultiplier(), 12) << "the highest stays when the multiplier drops";
  EXPECT_EQ(ScoreController::LargestClump(), 1);

  f.RunUntil(6.0f);
  // Read before the event fires, since that moment is where the survival clock must stop.
  const double diedAfter = Time::GameTimeDouble() - f.start;
  f.ship->onDestroyed.Fire();
  f.RunUntil(12.0f);
  EXPECT_NEAR(ScoreController::TimeSurvived(), diedAfter, 1e-6) << "the clock stops with the ship";

  auto summary = platform::RunReport::Build();
  std::vector<std::string> keys;
  for (const auto& [key, value] : summary.items()) keys.push_back(key);
  // Compares order as well as names, so a summary field that is added or moved must be changed
  // here too.
  EXPECT_EQ(keys, (std::vector<std::string>{"scene", "frames", "seconds", "score", "multiplier", "highScore",
                                            "shipDestroyed", "timeSurvived", "largestClump", "highestMultiplier",
                                            "objects"}));
  EXPECT_NEAR(summary["timeSurvived"].get<double>(), diedAfter, 1e-3);
  EXPECT_EQ(summary["largestClump"], 1);
  EXPECT_EQ(summary["highestMultiplier"], 12);
}

// With no controller in the session the static calls must still answer, with neutral values:
// multiplier 1 and everything else 0. The summary leaves the score out entirely instead of
// reporting 0.
TEST(ScoreControllerTest, NoScoreFieldsWithoutAScoreKeeper) {
  TestEngine t({.content = "gameplay"});
  auto summary = platform::RunReport::Build();
  EXPECT_FALSE(summary.contains("score"));
  EXPECT_EQ(ScoreController::Score(), 0);
  ScoreController::AddPointsForShootingSomething(true);
  EXPECT_EQ(ScoreController::Multiplier(), 1);
  EXPECT_EQ(ScoreController::HighestMultiplier(), 1);
  EXPECT_EQ(ScoreController::LargestClump(), 0);
  EXPECT_EQ(ScoreController::TimeSurvived(), 0);
}
