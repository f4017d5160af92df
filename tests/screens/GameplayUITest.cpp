/*
 * These tests play the end of a game on a spawned HUD and check what is stored, what the card
 * shows and which animation parameters are set. The ship's destruction is the trigger: it settles
 * the new best, fills in the card and leads to time standing still. A test therefore stores any
 * old best first, spawns the ship and the HUD, adds points and only then blows up the ship.
 */
#include "game/screens/GameplayUI.h"

#include <gtest/gtest.h>

#include "ScreensTestSupport.h"
#include "TestEngine.h"
#include "game/gameplay/GameConfig.h"
#include "game/screens/LeaderboardController.h"
#include "platform/anim/GraphPlayer.h"
#include "platform/core/Files.h"
#include "platform/core/Prefs.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/StoreFile.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/audio/SoundPlayer.h"
#include "vantrel/SoundController.h"

using namespace testing_support;
using testing_support::TestEngine;

namespace {

// One finished game and its expected outcome. A storedBest of 0 means that nothing is stored
// beforehand, and newBestEvents is 0 or 1, so it also tells whether the new-best effects are due.
struct GameOverCase {
  int storedBest;
  int score;
  int bestAfter;
  int newBestEvents;
  const char* note;
};

class GameOverTest : public ::testing::TestWithParam<GameOverCase> {};

// The counter is global because the callback is a plain function; each case sets it back to 0
// before it subscribes.
int g_newBestEvents = 0;
void CountNewBest() { ++g_newBestEvents; }

TEST_P(GameOverTest, KeepsOnlyABeatenBestAndShowsThePreviousOne) {
  const GameOverCase c = GetParam();
  TestEngine t;
  // Zero is not written, so the check on the preference key below can show that a first game
  // without points leaves no key behind.
  if (c.storedBest > 0) zarnock::GameConfig::SetHighScore(c.storedBest);
  SpawnShipAndScore();
  platform::Object* hud = Spawn("UI/GameplayHUD");
  g_newBestEvents = 0;
  zarnock::GameplayUI::onHighscoreChanged.Subscribe(platform::Callback::Of(&CountNewBest));
  AddPoints(c.score);
  t.Frame();

  BlowUpShip();

  EXPECT_EQ(zarnock::GameConfig::HighScore(), c.bestAfter);
  EXPECT_EQ(platform::Prefs::Has(zarnock::GameConfig::PP_HIGHSCORE), c.bestAfter > 0);
  EXPECT_EQ(g_newBestEvents, c.newBestEvents);
  ASSERT_NE(zarnock::LeaderboardController::I(), nullptr);
  EXPECT_EQ(zarnock::LeaderboardController::I()->UploadChecks(), c.newBestEvents);
  EXPECT_EQ(LabelAt(hud, "GameOver/Card/ScoreValue")->Text(), std::to_string(c.score));
  // The card keeps the best from before this game: with 119 stored and a score of 120 it reads
  // 119, although 120 is already stored.
  EXPECT_EQ(LabelAt(hud, "GameOver/Card/BestValue")->Text(), std::to_string(c.storedBest));
  auto* anim = hud->Find<platform::GraphPlayer>();
  EXPECT_TRUE(anim->Parameter(zarnock::GameplayUI::PARAM_IS_END_GAME));

  // The new-best moment: the note, its animation and its sound, exactly
  // when the stored best was beaten.
  const bool newBest = c.newBestEvents > 0;
  EXPECT_EQ(LabelAt(hud, "GameOver/Card/BestNote")->Text(), c.note);
  EXPECT_EQ(hud->Find<zarnock::GameplayUI>()->IsNewBest(), newBest);
  EXPECT_EQ(anim->Parameter(zarnock::GameplayUI::PARAM_IS_NEW_BEST), newBest);
  // The sound and the second animation layer need time to start. The layer must have left Idle by
  // 1.2 seconds and be in Shine a second later, 2.2 seconds after the explosion.
  t.Seconds(1.2);
  EXPECT_EQ(vantrel::SoundController::Get("new-best")->IsPlaying(), newBest) << "played once the world has stopped";
  EXPECT_EQ(anim->IsInState(1, "Idle"), !newBest);
  t.Seconds(1);
  EXPECT_EQ(anim->IsInState(1, "Shine"), newBest);
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

// The cases sit on both sides of the comparison: 120 against 119 is a new best, 120 against 120 is
// not. The note gives the gap, 200 - 120 = 80, and uses the singular when it is 1.
INSTANTIATE_TEST_SUITE_P(Scores, GameOverTest,
                         ::testing::Values(GameOverCase{0, 120, 120, 1, "NEW BEST!"},  // first game on a fresh install
                                           GameOverCase{120, 120, 120, 0, "EQUAL TO YOUR BEST"},  // equal: nothing written
                                           GameOverCase{200, 120, 200, 0, "80 POINTS SHORT OF YOUR BEST"},  // lower
                                           GameOverCase{121, 120, 121, 0, "1 POINT SHORT OF YOUR BEST"},
                                           GameOverCase{119, 120, 120, 1, "NEW BEST!"},  // beaten by one
                                           GameOverCase{0, 0, 0, 0, ""}));  // a first game without points

TEST(GameplayUI, TheGameOverScreenComesUpWhileTimeStops) {
  TestEngine t;
  SpawnShipAndScore();
  platform::Object* hud = Spawn("UI/GameplayHUD");
  t.Seconds(1);
  // The card has to be hidden during play, or finding it active after the explosion would prove
  // nothing.
  EXPECT_FALSE(ObjectAt(hud, "GameOver")->ActiveFlag());
  BlowUpShip();
  t.Seconds(2);
  EXPECT_EQ(platform::Time::TimeScale(), 0.0f);
  EXPECT_TRUE(ObjectAt(hud, "GameOver")->ActiveInTree());
  EXPECT_TRUE(hud->Find<platform::GraphPlayer>()->IsInState(0, "GameOver"));
}

TEST(GameplayUI, AgainAndReturnToMenuRestoreNormalSpeed) {
  // Each operation gets a fresh engine, because the first one already leaves the stopped state and
  // changes the scene.
  for (const char* op : {"Again", "ReturnToMenu"}) {
    TestEngine t;
    SpawnShipAndScore();
    platform::Object* hud = Spawn("UI/GameplayHUD");
    BlowUpShip();
    t.Seconds(1.5);
    ASSERT_EQ(platform::Time::TimeScale(), 0.0f);
    hud->CallOperation(op);
    // The speed is back as soon as the call returns, before any frame has run; it is checked again
    // once the new scene is active, so that loading does not stop time again.
    EXPECT_EQ(platform::Time::TimeScale(), 1.0f);
    t.Frame();
    EXPECT_EQ(platform::SceneLoader::ActiveSceneName(), std::string(op) == "Again" ? "Gameplay" : "Menu");
    EXPECT_EQ(platform::Time::TimeScale(), 1.0f);
  }
}

TEST(GameplayUI, ButtonsOnlySetTheScreensParameters) {
  TestEngine t;
  SpawnShipAndScore();
  platform::Object* hud = Spawn("UI/GameplayHUD");
  auto* ui = hud->Find<zarnock::GameplayUI>();
  auto* anim = hud->Find<platform::GraphPlayer>();
  ui->HandleCreditsPressed();
  EXPECT_TRUE(anim->Parameter("Credits"));
  ui->HandleBackToGameOverPressed();
  EXPECT_FALSE(anim->Parameter("Credits"));
  // Unlike the Again and ReturnToMenu operations called by name in the test above, these handlers
  // do not change the scene themselves, even after a second has passed.
  ui->HandleAgainButtonPressed();
  ui->HandleBackToMenuPressed();
  t.Seconds(1);
  EXPECT_EQ(platform::SceneLoader::ActiveSceneName(), "");
}

TEST(GameplayUI, DisabledControllerIgnoresTheShipsDestruction) {
  TestEngine t;
  SpawnShipAndScore();
  platform::Object* hud = Spawn("UI/GameplayHUD");
  hud->Find<zarnock::GameplayUI>()->SetEnabled(false);
  // Five points would beat an empty store, so a high score still at 0 shows that the disabled
  // controller did not handle the explosion.
  AddPoints(5);
  BlowUpShip();
  EXPECT_EQ(zarnock::GameConfig::HighScore(), 0);
  EXPECT_FALSE(hud->Find<platform::GraphPlayer>()->Parameter("IsEndGame"));
}

}  // namespace

// A new best that cannot be stored is told on the card, not shown as kept;
// with a working store the notice stays empty.
TEST(GameplayUI, TheCardSaysWhenTheBestCouldNotBeSaved) {
  for (bool broken : {false, true}) {
    // Declared before the engine, the folder is removed only after the engine has shut down.
    testing_support::TempDir dir;
    std::string data = dir.File("data");
    // A data folder path that is a file: nothing can be saved under it.
    if (broken) {
      ASSERT_TRUE(platform::Files::WriteAtomic(data, "not a folder"));
    }
    TestEngine t({.dataDir = data});
    SpawnShipAndScore();
    platform::Object* hud = Spawn("UI/GameplayHUD");
    AddPoints(40);
    t.Frame();
    BlowUpShip();
    // Both steps are needed in this order: without the wait the result may not be there yet, and
    // without the frame the card has not taken it up.
    platform::SaveQueue::Wait();  // the best is written off the frame
    t.Frame();                    // and the frame after its result arrives tells it
    EXPECT_EQ(LabelAt(hud, "GameOver/Card/SaveNotice")->Text(),
              broken ? zarnock::GameplayUI::SAVE_FAILED_MESSAGE : "") << broken;
    // The failed save is logged once, not again on later frames, and the working case logs no such
    // error.
    EXPECT_EQ(t.log().CountContaining(platform::LogLevel::Error, "Could not save the preferences file"), broken ? 1 : 0);
    EXPECT_EQ(platform::StoreFile::FailedSaves() > 0, broken);
  }
}
