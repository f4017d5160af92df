// A game prepares what it spawns before it is needed; every component that
// plays in it is handed its session, at the scene load or by its spawner.

#include "game/gameplay/GameSession.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "game/gameplay/GameConfig.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneLoader.h"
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

namespace {
// The members of the running engine and how many of them play in `session`.
struct Members {
  int all = 0, inSession = 0, others = 0;
  std::string strays;  // type names of the first others
};
Members Count(TestEngine& t, const zarnock::GameSession* session) {
  Members m;
  for (platform::Component* c : t.engine().FindAll<platform::Component>())
    if (const auto* member = dynamic_cast<const zarnock::SessionMember*>(c)) {
      ++m.all;
      if (member->Session() == session)
        ++m.inSession;
      else if (++m.others <= 5)
        m.strays += std::string(c->TypeName()) + " ";
    }
  return m;
}
}  // namespace

// The scene load hands the scene's session to every member built with it,
// before their first hook; what the game spawns later (trash, turrets and
// their bullets) is handed it by its spawner. A second game gets a session
// of its own.
TEST(GameSession, EveryMemberOfTheSceneAndOfWhatItSpawnsPlaysInTheScenesSession) {
  TestEngine t({.firstScene = "Gameplay"});
  t.Frame();
  zarnock::GameSession* first = zarnock::GameSession::Current();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->Ship(), nullptr) << "the ship registered with the session handed to it";
  Members atLoad = Count(t, first);
  EXPECT_GT(atLoad.all, 10);
  EXPECT_EQ(atLoad.inSession, atLoad.all) << atLoad.strays;

  const size_t before = t.engine().RootObjects().size();
  t.Seconds(20);
  Members later = Count(t, first);
  EXPECT_NE(t.engine().RootObjects().size(), before) << "the game spawned";
  EXPECT_EQ(later.inSession, later.all) << later.strays;

  const platform::Ref<zarnock::GameSession> firstGame = first;
  platform::SceneLoader::Load("Gameplay");
  t.Frame();
  EXPECT_EQ(firstGame.Get(), nullptr) << "the first game went with its scene";
  zarnock::GameSession* second = zarnock::GameSession::Current();
  ASSERT_NE(second, nullptr);
  Members again = Count(t, second);
  EXPECT_EQ(again.inSession, again.all) << again.strays;
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}
