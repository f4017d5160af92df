/*
 * Follows a volume from the static setters to a mixer parameter: a user volume goes into the store
 * at once, a dynamic one does not, and both reach the mixer in decibels when the next frame runs.
 * Several tests use the real content and read its mixer through MixerValue; others install a
 * configuration built in code with a single entry, "Master". The remaining checks pin the decibel
 * curve, the errors given without a usable entry or store, and how the service object behaves when
 * deactivated or duplicated.
 */
#include "vantrel/VolumeController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/audio/SoundMixer.h"
#include "platform/core/Files.h"
#include "platform/core/SceneLoader.h"
#include "tests/support/TestEngine.h"
#include "vantrel/InvalidOperationError.h"
#include "vantrel/KVS.h"

using platform::LogLevel;
using testing_support::TempDir;
using testing_support::TestEngine;
using vantrel::KVS;
using vantrel::VantrelConfig;
using vantrel::VolumeController;

namespace {

// The real content configures "Music" and "Sfx" on the master mixer's
// user-volume parameters.
float MixerValue(const char* parameter) {
  // No test expects 12345, so a lookup that leaves db untouched fails the comparison instead of
  // passing as 0.
  float db = 12345;
  VantrelConfig::I()->volumes.front().mixer->ParameterDb(parameter, db);
  return db;
}

// Returns the text of the InvalidOperationError that the getter throws, or "" when it returns
// normally, so a getter that fails to throw shows up as a mismatch. Other exception types pass
// through to the test.
std::string GetError(float (*get)(const std::string&), const std::string& ref) {
  try {
    get(ref);
  } catch (const vantrel::InvalidOperationError& e) {
    return e.what();
  }
  return "";
}

// Installs a configuration for one scope. It must be declared before the TestEngine, so that the
// engine starts with it and is gone before it is cleared.
struct OverrideConfig {
  explicit OverrideConfig(std::shared_ptr<VantrelConfig> cfg) { VantrelConfig::loadOverride = std::move(cfg); }
  ~OverrideConfig() { VantrelConfig::loadOverride = nullptr; }
};

// One volume, "Master", drives the parameter "Level" of a fresh mixer. Without the store the kvs
// part is null; with it, the part keeps its defaults.
std::shared_ptr<VantrelConfig> CodeConfig(bool withStore) {
  auto cfg = std::make_shared<VantrelConfig>();
  if (!withStore) cfg->kvs = nullptr;
  auto mixer = std::make_shared<platform::SoundMixer>();
  mixer->AddParameter("Level", mixer->AddGroup("Master"));
  cfg->volumes.push_back({"Master", mixer, "Level"});
  return cfg;
}

}  // namespace

TEST(VolumeController, DecibelCurve) {
  // Each halving costs about 13 dB, not the 6 dB of a plain amplitude ratio: 1 gives 0, 0.5 gives
  // -13.50 and 0.25 gives -26.66. Factors above 1 amplify, and -0.5 and NaN both land on the level
  // of 0.
  const std::pair<float, float> cases[] = {{1, 0},          {0, -80.13f},   {0.5f, -13.50f}, {0.25f, -26.66f},
                                           {0.1f, -43.02f}, {1.5f, 7.99f},  {-0.5f, -80.13f},
                                           {std::numeric_limits<float>::quiet_NaN(), -80.13f}};
  for (auto [p, db] : cases) EXPECT_NEAR(VolumeController::GetDecibels(p), db, 0.01f) << p;
  // Just below zero the curve goes on falling, so this is lower than the level of 0, although -0.5
  // above is back at that level.
  EXPECT_LT(VolumeController::GetDecibels(-0.01f), -80.13f);  // still finite: no clamp above the pole
}

TEST(VolumeController, StoredUserVolumesReachTheMixerInTheFirstFrame) {
  TempDir dir;
  // Written before the engine starts, so the values are there when the store is first read. Only
  // Music has a key, which is why Sfx reads as 1 below.
  platform::Files::WriteAtomic(dir.File("kvs.dat"),
                               R"({"floats":[{"key":"vantrel_volume_Music","val":0.5}],"ints":[],"strs":[]})");
  TestEngine te({.dataDir = dir.Path()});
  platform::Object* o = te.engine().FindObject("VolumeController");
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->Hidden());
  EXPECT_TRUE(o->Persistent());
  EXPECT_FLOAT_EQ(VolumeController::GetUserVolume("Music"), 0.5f);
  EXPECT_FLOAT_EQ(VolumeController::GetUserVolume("Sfx"), 1);
  EXPECT_EQ(MixerValue("UserMusicVolume"), 0);  // nothing written before the first frame
  te.Frame();
  EXPECT_NEAR(MixerValue("UserMusicVolume"), -13.50f, 0.01f);
  EXPECT_NEAR(MixerValue("UserSfxVolume"), 0, 1e-4f);
  EXPECT_EQ(MixerValue("MusicVolume"), -10);  // the music fade's own parameter is left alone
  EXPECT_EQ(te.Problems(), 0) << te.Dump();
}

TEST(VolumeController, DynamicVolumeIsAppliedButNeverStored) {
  TestEngine te;
  te.Frame();
  // Compared again at the end, so the test does not depend on how many floats the store already
  // holds.
  size_t stored = KVS::RawData().floats.size();
  VolumeController::SetDynamicVolume("Sfx", 0);
  te.Frame();
  EXPECT_NEAR(MixerValue("UserSfxVolume"), -80.13f, 0.01f);
  VolumeController::SetDynamicVolume("Sfx", 1);
  te.Frame();
  EXPECT_NEAR(MixerValue("UserSfxVolume"), 0, 1e-4f);
  EXPECT_EQ(KVS::RawData().floats.size(), stored);
  EXPECT_EQ(VolumeController::GetDynamicVolume("Sfx"), 1);
}

TEST(VolumeController, SetsWithinAFrameWriteTheMixerOnce) {
  TestEngine te;
  // The first frame writes the initial levels; running it here means later changes in the mixer
  // come from the sets below.
  te.Frame();
  VolumeController::SetUserVolume("Music", 0.2f);
  // The store follows each set at once, while the mixer still reads 0 until the frame, which then
  // shows the last value: 0.25 gives -26.66 dB.
  EXPECT_EQ(KVS::GetFloat("vantrel_volume_Music", 0), 0.2f);
  VolumeController::SetUserVolume("Music", 0.25f);
  EXPECT_EQ(KVS::GetFloat("vantrel_volume_Music", 0), 0.25f);
  EXPECT_EQ(MixerValue("UserMusicVolume"), 0);
  te.Frame();
  EXPECT_NEAR(MixerValue("UserMusicVolume"), -26.66f, 0.01f);
  // Changes the parameter behind the controller's back: a controller that wrote in each frame
  // would put it back to -26.66.
  VantrelConfig::I()->volumes.front().mixer->SetParameterDb("UserMusicVolume", 3);
  te.Frame();
  EXPECT_EQ(MixerValue("UserMusicVolume"), 3);  // nothing changed, nothing written
}

TEST(VolumeController, UnknownRefIsLoggedBySettersAndRaisedByGetters) {
  TestEngine te;
  VolumeController::SetUserVolume("Nope", 0.3f);
  VolumeController::SetDynamicVolume("Nope", 0.3f);
  EXPECT_EQ(te.log().Count(LogLevel::Error, "Tried to deal with volume for non-existing mixer: Nope"), 2);
  // A refused set must leave no stray key behind.
  EXPECT_FALSE(KVS::HasKey("vantrel_volume_Nope"));
  EXPECT_EQ(GetError(&VolumeController::GetUserVolume, "Nope"), "Tried to deal with volume for non-existing mixer: Nope");
  EXPECT_EQ(GetError(&VolumeController::GetDynamicVolume, "Nope"),
            "Tried to deal with volume for non-existing mixer: Nope");
}

TEST(VolumeController, WithoutVolumesThereIsNoService) {
  TestEngine te({.content = "vantrel"});
  // With no instance to ask, the static calls still have to answer: setters log an error and
  // getters throw.
  EXPECT_EQ(te.engine().FindObject("VolumeController"), nullptr);
  VolumeController::SetUserVolume("Music", 0.5f);
  VolumeController::SetDynamicVolume("Music", 0.5f);
  EXPECT_EQ(te.log().Count(LogLevel::Error, "Cannot change volume without setting up VantrelConfig.volumes"), 2);
  EXPECT_EQ(GetError(&VolumeController::GetUserVolume, "Music"),
            "Cannot get volume without setting up VantrelConfig.volumes");
  EXPECT_EQ(GetError(&VolumeController::GetDynamicVolume, "Music"),
            "Cannot get volume without setting up VantrelConfig.volumes");
  EXPECT_FALSE(KVS::HasKey("vantrel_volume_Music"));
}

TEST(VolumeController, UserVolumesNeedTheStore) {
  // The volume entry exists but the store does not, so user volumes are refused while dynamic ones
  // keep working.
  OverrideConfig override(CodeConfig(false));
  TestEngine te;
  ASSERT_FALSE(KVS::Configured());
  VolumeController::SetUserVolume("Master", 0.5f);
  VolumeController::SetUserVolume("Nope", 0.5f);  // the store check comes first
  EXPECT_EQ(te.log().Count(LogLevel::Error, "User volume cannot be used without setting up VantrelConfig.kvs"), 2);
  EXPECT_EQ(GetError(&VolumeController::GetUserVolume, "Master"),
            "User volume cannot be used without setting up VantrelConfig.kvs");
  VolumeController::SetDynamicVolume("Master", 0.5f);
  te.Frame();
  float db = 0;
  VantrelConfig::I()->volumes.front().mixer->ParameterDb("Level", db);
  EXPECT_NEAR(db, -13.50f, 0.01f);  // the user factor stayed 1
}

TEST(VolumeController, ReenabledServiceWaitsForTheNextSet) {
  OverrideConfig override(CodeConfig(true));
  // This content has no volumes of its own; the override supplies the one that brings the service
  // up.
  TestEngine te({.content = "vantrel"});
  auto mixer = VantrelConfig::I()->volumes.front().mixer;
  te.Frame();
  platform::Object* o = te.engine().FindObject("VolumeController");
  o->SetActive(false);
  EXPECT_EQ(VolumeController::I(), nullptr);
  o->SetActive(true);
  // 5 dB is a marker: enabling alone must not write, so it survives the next frame, and only the
  // set after that replaces it with -13.50.
  mixer->SetParameterDb("Level", 5);
  te.Frame();
  float db = 0;
  mixer->ParameterDb("Level", db);
  EXPECT_EQ(db, 5);
  VolumeController::SetUserVolume("Master", 0.5f);
  te.Frame();
  mixer->ParameterDb("Level", db);
  EXPECT_NEAR(db, -13.50f, 0.01f);

  // The scene brings a second VolumeController while the service already exists; two frames are
  // run before checking that the newcomer has warned and gone.
  platform::SceneLoader::Load("Duplicates");
  te.Frames(2);
  EXPECT_EQ(te.log().Count(LogLevel::Warning, "VolumeController duplicated, self-destructing"), 1);
  EXPECT_EQ(te.engine().FindObject("Placed VolumeController"), nullptr);
}
