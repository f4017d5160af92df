/*
 * Drives the static FlagController calls inside a simulated engine and checks the platform flags,
 * the measured frame-rate flags, listener calls and the life of the service object. Each test
 * makes its own TestEngine, and the first call to Check, Add or RegisterListener finds no service
 * object left from an earlier test. Anything the service reads from process-wide state, namely the
 * platform override and the config override, is set before the engine exists and cleared after it
 * is gone. Time passes only through Frame and Seconds, so the five-second measurement can be
 * tested just before and just after its end.
 */
#include "vantrel/FlagController.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/PlatformInfo.h"
#include "platform/core/Time.h"
#include "tests/support/TestEngine.h"
#include "vantrel/NotSupportedError.h"
#include "vantrel/VantrelConfig.h"

using platform::Callback;
using platform::LogLevel;
using platform::PlatformKind;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;
using vantrel::FlagController;

namespace {

struct Counter {
  int hits = 0;
  void Hit() { ++hits; }
};

// Holds a platform override for one scope. Declare it before the TestEngine: locals are destroyed
// in reverse order, so the override is in place while the engine starts and outlasts its teardown.
struct PlatformOverride {
  explicit PlatformOverride(PlatformKind p) { platform::PlatformInfo::Override(p); }
  ~PlatformOverride() { platform::PlatformInfo::ClearOverride(); }
};

const std::vector<std::string> PLATFORM_FLAGS = {"platform_macos", "platform_windows", "platform_linux",
                                                 "platform_ios",   "platform_android", "platform_phone",
                                                 "platform_pc",    "platform_web",     "platform_editor"};

// Reports only the flags among the candidates, so a set flag missing from the list goes unnoticed.
// Check is called on each candidate, which also brings the service up if nothing has used it yet.
std::set<std::string> SetFlags(const std::vector<std::string>& candidates) {
  std::set<std::string> out;
  for (const auto& f : candidates) if (FlagController::Check(f)) out.insert(f);
  return out;
}

// Asks for both directions of each step in turn, for example "fps_>30" and then "fps_<30". The
// result follows the order of FPS_STEPS with ">" before "<", and expected vectors must be written
// in that same order.
std::vector<std::string> FpsFlagsSet() {
  std::vector<std::string> out;
  for (int step : FlagController::FPS_STEPS)
    for (const char* dir : {">", "<"}) {
      std::string f = std::string("fps_") + dir + std::to_string(step);
      if (FlagController::Check(f)) out.push_back(f);
    }
  return out;
}

// Looks the service up by object name without going through the static calls, so asking does not
// create it. Null means that the object, or the component on it, is not there.
FlagController* Instance(TestEngine& te) {
  platform::Object* o = te.engine().FindObject("FlagController");
  return o ? o->Find<FlagController>() : nullptr;
}

}  // namespace

TEST(FlagController, PlatformFlagsPerPlatform) {
  struct Case {
    PlatformKind platform;
    std::set<std::string> flags;
  };
  const Case cases[] = {
      {PlatformKind::Linux, {"platform_linux", "platform_pc"}},
      {PlatformKind::Windows, {"platform_windows", "platform_pc"}},
      {PlatformKind::Mac, {"platform_macos", "platform_pc"}},
      {PlatformKind::Android, {"platform_android", "platform_phone"}},
      {PlatformKind::IPhone, {"platform_ios", "platform_phone"}},
      {PlatformKind::Browser, {"platform_web"}},
      {PlatformKind::Unknown, {}},
  };
  for (const auto& c : cases) {
    PlatformOverride pretend(c.platform);
    TestEngine te;
    EXPECT_EQ(SetFlags(PLATFORM_FLAGS), c.flags) << platform::PlatformInfo::Name(c.platform);
    // An unknown platform sets none of the flags and logs exactly one warning; the known ones log
    // none. The count comes after SetFlags, when the service has certainly been used.
    EXPECT_EQ(te.log().Count(LogLevel::Warning, "Unsupported platform"), c.platform == PlatformKind::Unknown ? 1 : 0);
  }
}

TEST(FlagController, FirstUseCreatesOnePersistentObject) {
  TestEngine te;
  EXPECT_EQ(te.engine().FindObject("FlagController"), nullptr);
  // Asking about a flag that was never set is enough to create the object; the Add that follows
  // must reuse it.
  FlagController::Check("a");
  FlagController::Add("a");
  te.Frame();
  EXPECT_EQ(te.engine().FindAll<FlagController>().size(), 1u);
  ASSERT_NE(Instance(te), nullptr);
  EXPECT_TRUE(Instance(te)->GetObject()->Persistent());
}

TEST(FlagController, FrameRateFlagsAfterFiveSecondsOfItsOwn) {
  struct Case {
    double fps;
    std::vector<std::string> flags;
  };
  const Case cases[] = {
      {58.4, {"fps_>30", "fps_<60", "fps_<90", "fps_<120"}},
      {60, {"fps_>30", "fps_<60", "fps_<90", "fps_<120"}},  // equal counts as below
      {90.2, {"fps_>30", "fps_>60", "fps_>90", "fps_<120"}},
  };
  for (const auto& c : cases) {
    TestEngineOptions o;
    o.fps = c.fps;
    TestEngine te(o);
    te.Seconds(3);  // the application ran before the service existed
    FlagController::Check("x");
    // The engine has now run 7.9 seconds but the service only 4.9. A measurement counted from
    // engine start would already have set flags here; the next 0.2 seconds take the service's own
    // time to 5.1.
    te.Seconds(4.9);
    EXPECT_TRUE(FpsFlagsSet().empty()) << c.fps;
    te.Seconds(0.2);
    EXPECT_EQ(FpsFlagsSet(), c.flags) << c.fps;
    EXPECT_NEAR(Instance(te)->SessionFPS(), c.fps, 1e-3) << c.fps;
  }
}

TEST(FlagController, MeasurementWaitsWhileTimeIsStopped) {
  TestEngineOptions o;
  o.fps = 64;
  TestEngine te(o);
  FlagController::Check("x");
  // The ten seconds run at time scale 0 must not count towards the five. After the scale returns
  // to 1, 4.9 seconds are still too short and 5.1 are enough.
  platform::Time::SetTimeScale(0);
  te.Seconds(10);
  EXPECT_TRUE(FpsFlagsSet().empty());
  platform::Time::SetTimeScale(1);
  te.Seconds(4.9);
  EXPECT_TRUE(FpsFlagsSet().empty());
  te.Seconds(0.2);
  EXPECT_EQ(FpsFlagsSet(), (std::vector<std::string>{"fps_>30", "fps_>60", "fps_<90", "fps_<120"}));
  // Frames per real second: the pause stretches the measurement, not the rate.
  EXPECT_NEAR(Instance(te)->SessionFPS(), 64.0, 1e-3);
}

TEST(FlagController, ListenersRunOnlyWhenTheSetChanges) {
  TestEngine te;
  Counter a, b;
  FlagController::RegisterListener("beta", Callback::Of<&Counter::Hit>(&a));
  FlagController::RegisterListener("beta", Callback::Of<&Counter::Hit>(&b));
  EXPECT_EQ(a.hits, 0) << "registering does not report the current state";

  FlagController::Add("beta");
  FlagController::Add("beta");
  EXPECT_TRUE(FlagController::Check("beta"));
  // Flag names are case-sensitive.
  EXPECT_FALSE(FlagController::Check("Beta"));
  EXPECT_EQ(a.hits, 1);
  EXPECT_EQ(b.hits, 1);

  // Only b is taken off, so the removal below brings a to 2 and leaves b at 1. The second Remove
  // finds the flag already gone and calls nobody.
  FlagController::DeregisterListener("beta", Callback::Of<&Counter::Hit>(&b));
  FlagController::Remove("beta");
  FlagController::Remove("beta");
  EXPECT_EQ(a.hits, 2);
  EXPECT_EQ(b.hits, 1);
  // A change to another flag does not reach the listeners of "beta".
  FlagController::Add("other");
  EXPECT_EQ(a.hits, 2);
}

TEST(FlagController, ListenerIdentityAndNotSupportedErrors) {
  TestEngine te;
  Counter a, b;
  FlagController::RegisterListener("f", Callback::Of<&Counter::Hit>(&a));
  // A separately made callback to the same function on the same object is the same listener.
  EXPECT_THROW(FlagController::RegisterListener("f", Callback::Of<&Counter::Hit>(&a)), vantrel::NotSupportedError);
  // Both lookups must fail: b is a different target object for the same function, and "g" has no
  // listener although a is registered for "f".
  EXPECT_THROW(FlagController::DeregisterListener("f", Callback::Of<&Counter::Hit>(&b)), vantrel::NotSupportedError);
  EXPECT_THROW(FlagController::DeregisterListener("g", Callback::Of<&Counter::Hit>(&a)), vantrel::NotSupportedError);

  FlagController::DeregisterListener("f", Callback::Of<&Counter::Hit>(&a));
  EXPECT_THROW(FlagController::DeregisterListener("f", Callback::Of<&Counter::Hit>(&a)), vantrel::NotSupportedError);
  // Once deregistered, the same callback may be registered again. The single hit after Add shows
  // that it is held once, with nothing left of the first registration.
  FlagController::RegisterListener("f", Callback::Of<&Counter::Hit>(&a));
  FlagController::Add("f");
  EXPECT_EQ(a.hits, 1);
}

TEST(FlagController, AfterTeardownOnlyRemoveAndDeregisterAreAllowed) {
  TestEngine te;
  FlagController::Add("a");
  platform::Object::Destroy(te.engine().FindObject("FlagController"));
  te.Frame();
  EXPECT_EQ(te.engine().FindObject("FlagController"), nullptr);
  FlagController::Remove("a");
  // This callback was never registered, which throws while the service lives. After teardown the
  // call passes quietly, so objects destroyed later than the service can still deregister.
  FlagController::DeregisterListener("a", Callback::Of<&Counter::Hit>(static_cast<Counter*>(nullptr)));
  EXPECT_ANY_THROW(FlagController::Add("a"));
  EXPECT_ANY_THROW(FlagController::Check("a"));
  EXPECT_EQ(te.engine().FindObject("FlagController"), nullptr) << "no second instance after teardown";
}

TEST(FlagController, DuplicateRemovesItselfSilently) {
  TestEngine te;
  FlagController::Add("kept");
  // The Ref compares equal to null once its object has been destroyed, which makes the removal
  // visible after the frame. The flag added earlier must still be set, so the first instance is
  // the one that stays.
  platform::Ref<platform::Object> dup = platform::Object::Create("Placed");
  dup->Add<FlagController>();
  te.Frame();
  EXPECT_EQ(dup, nullptr);
  EXPECT_TRUE(FlagController::Check("kept"));
  EXPECT_EQ(te.Problems(), 0) << te.Dump();
}

TEST(FlagController, TestingOverridesRunADesktopBuildAsAPhone) {
  auto config = std::make_shared<vantrel::VantrelConfig>();
  config->testing.flagOverrides.overridePlatform = true;
  config->testing.flagOverrides.platform = PlatformKind::Android;
  config->testing.flagOverrides.overrideFPS = true;
  config->testing.flagOverrides.fps = 29.5f;
  // The override is static and would leak into later tests, hence the reset at the end. The inner
  // block destroys the engine before that reset.
  vantrel::VantrelConfig::loadOverride = config;
  {
    PlatformOverride desktop(PlatformKind::Linux);
    TestEngine te;
    // The configured platform replaces the Linux one entirely: neither "platform_linux" nor
    // "platform_pc" may remain.
    EXPECT_EQ(SetFlags(PLATFORM_FLAGS), (std::set<std::string>{"platform_android", "platform_phone"}));
    te.Seconds(4.9);
    EXPECT_TRUE(FpsFlagsSet().empty()) << "the override still takes the measurement's five seconds";
    te.Seconds(0.2);
    // 29.5 lies below the lowest step, 30, so each step reports "<", whatever rate the engine
    // really runs at.
    EXPECT_EQ(FpsFlagsSet(), (std::vector<std::string>{"fps_<30", "fps_<60", "fps_<90", "fps_<120"}));
  }
  vantrel::VantrelConfig::loadOverride = nullptr;
}
