/*
 * Checks that the LeaderboardController exists from start-up, stays the same object across a scene
 * change, and reads the saved high score when onHighscoreChanged fires. The score is stored before
 * the event, which carries no value itself.
 */
#include "game/screens/LeaderboardController.h"

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "game/gameplay/GameConfig.h"
#include "game/screens/GameplayUI.h"
#include "platform/core/SceneLoader.h"

using testing_support::TestEngine;
using zarnock::LeaderboardController;

namespace {

TEST(LeaderboardController, MadeAtStartUpAndKeptAcrossScenesWhileListening) {
  TestEngine t({.firstScene = "Menu"});
  LeaderboardController* hook = LeaderboardController::I();
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(hook->GetObject()->Name(), "LeaderboardController");
  EXPECT_TRUE(hook->GetObject()->Persistent());
  t.Frame();
  platform::SceneLoader::Load("Gameplay");
  t.Frames(2);
  ASSERT_EQ(LeaderboardController::I(), hook);

  zarnock::GameConfig::SetHighScore(42);
  zarnock::GameplayUI::onHighscoreChanged.Fire();
  EXPECT_EQ(hook->UploadChecks(), 1);
  EXPECT_EQ(hook->LastReadHighScore(), 42);

  hook->SetEnabled(false);
  // Disabling clears the instance but not the object, so the kept pointer can still show that the
  // count did not move.
  EXPECT_EQ(LeaderboardController::I(), nullptr);
  zarnock::GameplayUI::onHighscoreChanged.Fire();
  EXPECT_EQ(hook->UploadChecks(), 1);
}

}  // namespace
