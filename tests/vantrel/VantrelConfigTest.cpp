/*
 * Checks how a VantrelConfig is chosen and read, and how an engine start turns its kvs part into a
 * configured store or none. A configuration comes in by one of three routes: the content a
 * TestEngine is started with, the static loadOverride, or JSON text given to FromJson. Where the
 * store has to follow an override, the override is set before the TestEngine is constructed.
 * Results are read back through VantrelConfig::I(), KVS and the captured log.
 */
#include "vantrel/VantrelConfig.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Resources.h"
#include "tests/support/TestEngine.h"
#include "vantrel/AsyncHelper.h"
#include "vantrel/KVS.h"

using testing_support::TestEngine;
using vantrel::KVS;
using vantrel::VantrelConfig;

namespace {

// Sets VantrelConfig::loadOverride for one test, so the load-time hooks of
// the engine it starts see this configuration.
struct OverrideConfig {
  explicit OverrideConfig(std::shared_ptr<VantrelConfig> cfg) { VantrelConfig::loadOverride = std::move(cfg); }
  // Runs even when an ASSERT leaves the test early, so the static pointer never leaks into the
  // next test. It resets to null, not to an earlier value, so these guards do not nest.
  ~OverrideConfig() { VantrelConfig::loadOverride = nullptr; }
};

std::shared_ptr<VantrelConfig> WithFilename(const char* name) {
  auto cfg = std::make_shared<VantrelConfig>();
  // A null name drops the whole kvs part, while "" or blanks keep the part with that text as its
  // file name.
  if (name) cfg->kvs->defaultFilename = name;
  else cfg->kvs = nullptr;
  return cfg;
}

}  // namespace

TEST(VantrelConfig, RealContentConfiguresTheStore) {
  TestEngine te;
  VantrelConfig* cfg = VantrelConfig::I();
  ASSERT_NE(cfg, nullptr);
  ASSERT_NE(cfg->kvs, nullptr);
  EXPECT_EQ(cfg->kvs->defaultFilename, "kvs.dat");
  EXPECT_EQ(cfg->testing.flagOverrides.platform, platform::PlatformKind::Android);
  EXPECT_TRUE(KVS::Configured());
  EXPECT_EQ(te.Problems(), 0) << te.Dump();
}

TEST(VantrelConfig, LoadOverrideWinsOverTheCachedAsset) {
  TestEngine te({.content = "vantrel"});
  VantrelConfig* loaded = VantrelConfig::I();
  ASSERT_NE(loaded, nullptr);
  // Set after the asset has been looked up, so this covers I() choosing between the two at each
  // call.
  OverrideConfig override(WithFilename("other.dat"));
  EXPECT_EQ(VantrelConfig::I(), VantrelConfig::loadOverride.get());
  VantrelConfig::loadOverride->Destroy();
  EXPECT_EQ(VantrelConfig::I(), loaded);  // a destroyed override counts as none
}

TEST(VantrelConfig, BlankOrMissingFileNameMeansNoStore) {
  for (const char* name : {"   ", "", static_cast<const char*>(nullptr)}) {
    // Declared before the engine, so it is set when the engine starts and, as locals are destroyed
    // in reverse order, cleared only after the engine is gone.
    OverrideConfig override(WithFilename(name));
    TestEngine te;
    EXPECT_FALSE(KVS::Configured()) << (name ? name : "null");
    EXPECT_EQ(te.engine().FindObject("KVS"), nullptr);
    EXPECT_EQ(te.Problems(), 0);
  }
  {
    // A null file name in the asset is blank too, not malformed content.
    platform::AssetContext ctx{"VantrelConfig", "VantrelConfig.json"};
    OverrideConfig override(
        VantrelConfig::FromJson(platform::Json::parse(R"({"kind":"vantrel-config","kvs":{"defaultFilename":null}})"), ctx));
    TestEngine te;
    EXPECT_FALSE(KVS::Configured());
    EXPECT_EQ(te.Problems(), 0) << te.Dump();
  }
  OverrideConfig override(WithFilename("custom.dat"));
  TestEngine te;
  ASSERT_TRUE(KVS::Configured());
  EXPECT_EQ(KVS::FilePath(), te.DataDir() + "/custom.dat");
}

TEST(VantrelConfig, MissingConfigurationLeavesLazyServicesWorking) {
  TestEngine te({.content = "vantrel-noconfig"});
  EXPECT_EQ(VantrelConfig::I(), nullptr);
  EXPECT_FALSE(KVS::Configured());
  EXPECT_NE(vantrel::AsyncHelper::I(), nullptr);
  EXPECT_EQ(te.Problems(), 0);
}

// One bad member costs only itself: the store and the good volume still come
// up, and each bad member is reported with its file and place.
TEST(VantrelConfig, ABadMemberIsReportedAndTheRestStillApplies) {
  TestEngine te({.content = "vantrel-badconfig"});
  ASSERT_NE(VantrelConfig::I(), nullptr);
  ASSERT_TRUE(KVS::Configured());
  EXPECT_EQ(KVS::FilePath(), te.DataDir() + "/kvs.dat");  // the bad name left at its default
  // The entry at index 1 is dropped, so the list holds the Music entry alone; the logged path
  // counts positions in the asset, not in this list.
  ASSERT_EQ(VantrelConfig::I()->volumes.size(), 1u);
  EXPECT_EQ(VantrelConfig::I()->volumes[0].ref, "Music");
  for (const char* place : {"VantrelConfig.json: /kvs/defaultFilename: must be a file name",
                            "VantrelConfig.json: /volumes/1/mixerVolumeKey: mixer", "VantrelConfig.json: /volume: unknown member"})
    EXPECT_EQ(te.log().CountContaining(platform::LogLevel::Error, place), 1) << place << "\n" << te.Dump();
  // Three places found once each and three errors in total: no fault is reported twice.
  EXPECT_EQ(te.log().Count(platform::LogLevel::Error), 3) << te.Dump();
}

TEST(VantrelConfig, OnlyAFileThatIsNoObjectReadsAsNone) {
  platform::AssetContext ctx{"VantrelConfig", "VantrelConfig.json"};
  EXPECT_THROW(VantrelConfig::FromJson(platform::Json::parse("[1]"), ctx), platform::ContentError);
  // Created after the throwing call, so it counts only what the texts below log.
  platform::LogCapture log;
  const char* bad[] = {R"({"kind":"vantrel-config","kvs":{"file":"x"}})", R"({"kind":"vantrel-config","volume":[]})",
                       R"({"kind":"vantrel-config","testing":{"flagOverrides":{"platform":"Amiga"}}})",
                       R"({"kind":"vantrel-config","volumes":[{"ref":1}]})", R"({"kind":"vantrel-config","volumes":7})"};
  for (const char* text : bad) {
    auto cfg = VantrelConfig::FromJson(platform::Json::parse(text), ctx);
    ASSERT_NE(cfg, nullptr) << text;
    // The default name holds both when kvs has an unknown member and when the text has no kvs at
    // all.
    EXPECT_EQ(cfg->kvs->defaultFilename, "kvs.dat") << text;
    EXPECT_TRUE(cfg->volumes.empty()) << text;
  }
  EXPECT_EQ(log.Count(platform::LogLevel::Error), 5);
}
