// The menu's best-score line.

#include "game/screens/BestScoreLabel.h"

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "game/gameplay/GameConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/ui/Label.h"

using testing_support::TempDir;
using testing_support::TestEngine;

TEST(BestScoreLabel, ShowsTheStoredBestOnceThereIsOne) {
  // The folder is declared outside the block so that it outlives both engines.
  TempDir data;
  {
    // The first engine is gone at the end of this block, before the second opens the same folder,
    // so the label is checked across a restart and not just within one run.
    TestEngine t({.firstScene = "Menu", .dataDir = data.Path()});
    t.Frame();
    platform::Object* best = t.engine().FindObject("Best");
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->Find<platform::Label>()->Text(), "");  // nothing before the first game
    zarnock::GameConfig::SetHighScore(120);
  }
  TestEngine t({.firstScene = "Menu", .dataDir = data.Path()});
  t.Frame();
  EXPECT_EQ(t.engine().FindObject("Best")->Find<platform::Label>()->Text(), "BEST 120");
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}
