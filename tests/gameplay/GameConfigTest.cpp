/*
 * Checks the game-wide configuration through its static calls: ids, spawn buckets, the spawn-check
 * layer, the stored best score and the music fade. Because that state is static, nearly every test
 * starts an engine of its own, and those about restarts run two in a row, with an inner scope
 * ending the first before the second begins. Only the parser test needs no engine, as it feeds
 * JSON text straight to FromJson.
 */
#include "game/gameplay/GameConfig.h"

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/audio/SoundMixer.h"
#include "platform/core/Files.h"
#include "platform/core/Prefs.h"
#include "platform/core/Time.h"

using testing_support::TestEngine;
using zarnock::GameConfig;

namespace {

// Without a directory the engine gets an empty dataDir; the high score tests pass one so that they
// control what is stored. The engine is built directly in the caller's variable, with no copy or
// move.
TestEngine Fixture(std::string dataDir = {}) { return TestEngine({.content = "gameplay", .dataDir = std::move(dataDir)}); }

}  // namespace

TEST(GameConfigTest, IdsRestartAtZeroWithEveryEngineStart) {
  {
    TestEngine t = Fixture();
    EXPECT_EQ(GameConfig::NewID(), 0);
    EXPECT_EQ(GameConfig::NewID(), 1);
    EXPECT_EQ(GameConfig::NewID(), 2);
  }
  // The first engine has handed out 0, 1 and 2, so a counter that survived the restart would give
  // 3 here.
  TestEngine t = Fixture();
  EXPECT_EQ(GameConfig::NewID(), 0);
}

TEST(GameConfigTest, LoadHookSetsFrameRateAndNeverSleep) {
  TestEngine t = Fixture();
  EXPECT_EQ(platform::Time::TargetFrameRate(), 144);
  EXPECT_EQ(platform::Time::SleepTimeout(), platform::Time::NEVER_SLEEP);
}

TEST(GameConfigTest, BucketsKeepAssetOrderAndDuplicates) {
  TestEngine t = Fixture();
  const auto& buckets = GameConfig::ResourceBuckets();
  EXPECT_EQ(buckets.size(), 6u);
  // A repeated path stays a separate entry: three entries here for two different paths, in the
  // order of the asset.
  EXPECT_EQ(buckets.at("TrashSmall"), (GameConfig::Bucket{"Fx/A", "Fx/C", "Fx/A"}));
  EXPECT_EQ(buckets.at("TrashLarge"), (GameConfig::Bucket{"Fx/B"}));
  EXPECT_EQ(&GameConfig::ResourceBuckets(), &buckets) << "built once, then cached";
}

// The two lookups differ on a missing name: FindBucket returns null, while RequireBucket throws an
// error that names the file and the bucket.
TEST(GameConfigTest, MissingBucketIsAClearError) {
  TestEngine t = Fixture();
  EXPECT_EQ(GameConfig::FindBucket("trashsmall"), nullptr) << "names are case-sensitive";
  try {
    GameConfig::RequireBucket("TrashDeath");
    FAIL() << "expected a ContentError";
  } catch (const platform::ContentError& e) {
    EXPECT_EQ(e.File(), "GameConfig.json");
    EXPECT_NE(std::string(e.what()).find("\"TrashDeath\""), std::string::npos) << e.what();
  }
}

TEST(GameConfigTest, MissingAssetIsAContentErrorNotACrash) {
  TestEngine t({.content = "core"});
  EXPECT_THROW(GameConfig::ResourceBuckets(), platform::ContentError);
}

TEST(GameConfigTest, MalformedItemsNameThePlace) {
  struct Case {
    const char* json;
    const char* place;
  };
  // The place is the path to the innermost faulty value, with items counted from zero: the bare 3
  // is the second item, hence /1. A missing field is reported at the path it would have had.
  const Case cases[] = {
      {R"({"_auto": []})", "/_auto"},
      {R"({"_auto": {"resourceBucketItems": {}}})", "/_auto/resourceBucketItems"},
      {R"({"_auto": {"resourceBucketItems": [{"type": "A", "path": "p"}, 3]}})", "/_auto/resourceBucketItems/1"},
      {R"({"_auto": {"resourceBucketItems": [{"type": "", "path": "p"}]}})", "/_auto/resourceBucketItems/0/type"},
      {R"({"_auto": {"resourceBucketItems": [{"type": "A"}]}})", "/_auto/resourceBucketItems/0/path"},
  };
  for (const Case& c : cases) {
    platform::AssetContext ctx{"GameConfig", "GameConfig.json"};
    try {
      GameConfig::FromJson(platform::Json::parse(c.json), ctx);
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const platform::ContentError& e) {
      EXPECT_EQ(e.Place(), c.place) << c.json;
    }
  }
}

TEST(GameConfigTest, SpawnCheckLayerIsLookedUpByName) {
  {
    TestEngine t = Fixture();
    EXPECT_EQ(GameConfig::SpawnCheckLayer(), 2);
  }
  // This content has no such layer, and the lookup answers -1 instead of throwing.
  TestEngine t({.content = "core"});
  EXPECT_EQ(GameConfig::SpawnCheckLayer(), -1);
}

TEST(GameConfigTest, HighScoreIsZeroOnAFreshInstallAndPersists) {
  // Declared outside the inner scope so that the directory outlives both engines; the second one
  // must find what the first one stored.
  testing_support::TempDir data;
  {
    TestEngine t = Fixture(data.Path());
    EXPECT_EQ(GameConfig::HighScore(), 0);
    GameConfig::SetHighScore(42);
  }
  TestEngine t = Fixture(data.Path());
  EXPECT_EQ(GameConfig::HighScore(), 42);
}

TEST(GameConfigTest, ANegativeStoredBestScoreReadsAsZero) {
  testing_support::TempDir data;
  ASSERT_TRUE(platform::Files::WriteAtomic(data.File(platform::Prefs::FILE_NAME), "{\"highScore\":-5}"));
  TestEngine t = Fixture(data.Path());
  EXPECT_EQ(GameConfig::HighScore(), 0);
  // The second read gives zero again but adds no second warning, as the count below shows.
  EXPECT_EQ(GameConfig::HighScore(), 0);
  EXPECT_EQ(t.log().CountContaining(platform::LogLevel::Warning, "-5 is negative"), 1);
}

TEST(GameConfigTest, MusicFadeReachesItsTargetInOneRealSecondEvenWhenTimeStands) {
  TestEngine t = Fixture();
  auto mixer = GameConfig::Mixer();
  ASSERT_NE(mixer, nullptr);
  platform::Time::SetTimeScale(0);
  GameConfig::FadeMusicVolume(true);
  float level = 0;
  // Halfway through, the level is only checked to within 3 dB. The next 0.55 seconds carry the
  // fade past its full second, to 1.05, after which the level must equal the target exactly.
  t.Seconds(0.5);
  ASSERT_TRUE(mixer->ParameterDb("MusicVolume", level));
  EXPECT_NEAR(level, -45, 3);
  t.Seconds(0.55);
  mixer->ParameterDb("MusicVolume", level);
  EXPECT_EQ(level, GameConfig::MUSIC_VOLUME_ON);
  GameConfig::FadeMusicVolume(false);
  t.Seconds(1.1);
  mixer->ParameterDb("MusicVolume", level);
  EXPECT_EQ(level, GameConfig::MUSIC_VOLUME_OFF);
}
