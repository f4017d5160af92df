// A game prepares what it spawns before it is needed.

#include "game/gameplay/GameSession.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "game/gameplay/GameConfig.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"

using platform::Resources;
using platform::Template;
using platform::TemplateInstancer;
using testing_support::TestEngine;

// Every template a game spawns (each bucket's and the spawners' own) is built
// one a frame after the Gameplay scene loads, none of them on the load frame.
TEST(GameSession, PreparesEverySpawnedTemplateOneAFrameAfterTheSceneLoads) {
  TestEngine t({.firstScene = "Gameplay"});
  t.Frame();
  const std::vector<std::string> paths = zarnock::GameSession::SpawnedTemplates();
  for (const auto& [name, bucket] : zarnock::GameConfig::ResourceBuckets())
    for (const std::string& path : bucket)
      EXPECT_EQ(std::count(paths.begin(), paths.end(), path), 1) << name << ": " << path;
  std::vector<std::shared_ptr<Template>> templates;
  for (const std::string& path : paths) templates.push_back(Resources::Require<Template>(path));
  EXPECT_FALSE(TemplateInstancer::Prepared(*templates.back())) << "the last one waits for its frame";
  t.Frames(static_cast<int>(paths.size()));
  for (size_t i = 0; i < paths.size(); ++i) EXPECT_TRUE(TemplateInstancer::Prepared(*templates[i])) << paths[i];
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}
