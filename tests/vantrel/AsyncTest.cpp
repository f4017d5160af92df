/*
 * Pins down when the steps of an Async chain run: inside the appending call, in a later frame, or
 * not at all. A step appended to an idle chain starts at once, and one appended while another is
 * in progress waits for it. InStep() tells the two apart, so the tests use it to recognise a
 * stalled chain. Most tests count callbacks while stepping the engine at 60 frames per second,
 * where one second is exactly 60 frames.
 */
#include "vantrel/Async.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "tests/support/TestEngine.h"
#include "vantrel/AsyncHelper.h"

using platform::Object;
using platform::Time;
using testing_support::TestEngine;
using vantrel::Async;
using vantrel::TimeMode;

namespace {

// A chain owner whose update phases can be hooked by a test; an unset hook is skipped, since
// calling an empty std::function throws.
struct Host : platform::Component {
  std::function<void()> onUpdate, onAfterUpdate;
  void OnFrameUpdate() override { if (onUpdate) onUpdate(); }
  void OnAfterUpdate() override { if (onAfterUpdate) onAfterUpdate(); }
};

Host* NewHost(const char* name = "Host") { return Object::Create(name)->Add<Host>(); }

}  // namespace

// The first value comes inside the Lerp call and already includes one frame of 1/60 s. Another 59
// frames bring 60 values ending at 0. The frame after that passes 0 once more and runs Then, so
// there are 61 values and thenFrame is start + 60.
TEST(Async, LerpAtSixtyFpsPassesOneValuePerFrameThenToOnceMore) {
  TestEngine te;
  te.Frame();
  Host* host = NewHost();
  std::vector<float> values;
  uint64_t thenFrame = 0;
  Async::Create(host)
      ->Lerp(1, 0, 1, [&](float v) { values.push_back(v); }, TimeMode::Unscaled)
      ->Then([&] { thenFrame = Time::FrameCount(); });
  ASSERT_EQ(values.size(), 1u);
  EXPECT_FLOAT_EQ(values[0], 1 - 1.0f / 60);
  uint64_t start = Time::FrameCount();
  te.Frames(59);
  ASSERT_EQ(values.size(), 60u);
  for (size_t i = 0; i < 60; ++i) EXPECT_NEAR(values[i], 1 - (i + 1) / 60.0f, 1e-5f) << i;
  EXPECT_EQ(values.back(), 0.0f);
  EXPECT_EQ(thenFrame, 0u);
  te.Frame();
  ASSERT_EQ(values.size(), 61u);
  EXPECT_EQ(values.back(), 0.0f);
  EXPECT_EQ(thenFrame, start + 60);
  te.Frames(3);
  EXPECT_EQ(values.size(), 61u);
}

// For Lerp, Realtime stands still at time scale 0 while Unscaled goes on. One value at the call
// and one for each of 10 frames make 11, so the unscaled lerp reaches 11/60, about 0.183.
TEST(Async, LerpClocksFollowTheirModeAtTimeScaleZero) {
  TestEngine te;
  te.Frame();
  Time::SetTimeScale(0);
  Host* host = NewHost();
  std::vector<float> scaled, unscaled;
  Async::Create(host)->Lerp(1, [&](float v) { scaled.push_back(v); }, TimeMode::Realtime);
  Async::Create(host)->Lerp(1, [&](float v) { unscaled.push_back(v); }, TimeMode::Unscaled);
  te.Frames(10);
  ASSERT_EQ(scaled.size(), 11u);
  for (float v : scaled) EXPECT_EQ(v, scaled[0]);  // frozen at the value of the frame it started in
  EXPECT_NEAR(unscaled.back(), 11 / 60.0f, 1e-5f);
}

// A lerp of length 0 passes only its end value, 7, and Next(0) doesn't wait, so the whole chain
// has finished before the statement ends. The idle chain then runs a later Then at once as well.
TEST(Async, ZeroLengthStepsCompleteInsideTheAppendingCall) {
  TestEngine te;
  Host* host = NewHost();
  std::vector<float> values;
  int after = 0;
  auto chain = Async::Create(host)
                   ->Lerp(5, 7, 0, [&](float v) { values.push_back(v); }, TimeMode::Unscaled)
                   ->Next(0)
                   ->Then([&] { ++after; });
  EXPECT_EQ(values, std::vector<float>{7});
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(chain->InStep());
  int again = 0;
  chain->Then([&] { ++again; });
  EXPECT_EQ(again, 1);
}

// For Wait, Realtime ignores the time scale and Unscaled follows it, the reverse of what Lerp does
// with the same modes. One second takes 60 frames, so frame 59 is still too early. The 120 frames
// at scale 0 add nothing to the second wait, which needs its full 60 frames once the scale is back
// at 1.
TEST(Async, WaitClocksFollowTheirMode) {
  TestEngine te;
  te.Frame();
  Time::SetTimeScale(0);
  Host* host = NewHost();
  int real = 0, scaled = 0;
  Async::Create(host)->Wait(1, TimeMode::Realtime)->Then([&] { ++real; });
  Async::Create(host)->Wait(1, TimeMode::Unscaled)->Then([&] { ++scaled; });
  te.Frames(59);
  EXPECT_EQ(real, 0);
  te.Frame();
  EXPECT_EQ(real, 1);
  te.Frames(120);
  EXPECT_EQ(scaled, 0);
  Time::SetTimeScale(1);
  te.Frames(59);
  EXPECT_EQ(scaled, 0);
  te.Frame();
  EXPECT_EQ(scaled, 1);
}

// Unlike a zero Lerp or Next(0), a zero Wait doesn't finish inside the call.
TEST(Async, WaitOfZeroCompletesInTheNextFrame) {
  TestEngine te;
  Host* host = NewHost();
  int done = 0;
  Async::Create(host)->Wait(0, TimeMode::Realtime)->Then([&] { ++done; });
  EXPECT_EQ(done, 0);
  te.Frame();
  EXPECT_EQ(done, 1);
}

// The end of the frame in which Next is appended counts as the first point, so Next(2) finishes at
// the end of the following frame. A negative count never finishes.
TEST(Async, NextCountsEndOfFramePoints) {
  TestEngine te;
  Host* host = NewHost();
  uint64_t startFrame = 0, doneFrame = 0;
  bool doneBeforeAfterUpdate = false;
  host->onUpdate = [&] {
    // Starts the chain only once; startFrame stays 0 until then.
    if (startFrame) return;
    startFrame = Time::FrameCount();
    Async::Create(host)->Next(2)->Then([&] { doneFrame = Time::FrameCount(); });
  };
  host->onAfterUpdate = [&] {
    if (doneFrame) doneBeforeAfterUpdate = true;
  };
  te.Frames(2);
  EXPECT_EQ(doneFrame, startFrame + 1);
  EXPECT_FALSE(doneBeforeAfterUpdate);  // it ran at the end of the frame, after the after-updates

  int never = 0;
  Async::Create(host)->Next(-1)->Then([&] { ++never; });
  te.Frames(5);
  EXPECT_EQ(never, 0);
}

// An interval of 1 s fires at 1, 2 and 3 s within 3.5 s. Every has no end, so a step after it
// isn't reached.
TEST(Async, EveryRepeatsInScaledTimeAndNeverCompletes) {
  TestEngine te;
  Host* host = NewHost();
  int ticks = 0, then = 0;
  Async::Create(host)->Every(1, [&] { ++ticks; })->Then([&] { ++then; });
  te.Seconds(3.5);
  EXPECT_EQ(ticks, 3);
  Time::SetTimeScale(0);
  te.Seconds(2);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(then, 0);
}

// The outer callback is still the current step when it appends, so the inner one is queued until
// it returns.
TEST(Async, StepAppendedFromACallbackRunsAfterIt) {
  TestEngine te;
  Host* host = NewHost();
  std::vector<int> order;
  auto chain = Async::Create(host);
  chain->Then([&] {
    chain->Then([&] { order.push_back(2); });
    order.push_back(1);
  });
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(Async, CallerMayDropTheChainWhileARoutineRuns) {
  TestEngine te;
  Host* host = NewHost();
  int done = 0;
  // Only a weak pointer is kept, so the running wait alone holds the chain; once its last step is
  // done, the chain is freed.
  std::weak_ptr<Async> weak = Async::Create(host)->Wait(0.5f, TimeMode::Realtime)->Then([&] { ++done; });
  EXPECT_FALSE(weak.expired());
  te.Seconds(0.6);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(weak.expired());
}

TEST(Async, DestroyedOwnerStallsTheChainButTheHostlessChainRuns) {
  TestEngine te;
  Host* host = NewHost();
  int owned = 0, hostless = 0;
  std::weak_ptr<Async> weak = Async::Create(host)->Wait(0.5f, TimeMode::Realtime)->Then([&] { ++owned; });
  auto free = Async::Create()->Wait(0.5f, TimeMode::Realtime)->Then([&] { ++hostless; });
  te.Frame();
  Object::Destroy(host->GetObject());
  te.Seconds(1);
  EXPECT_EQ(owned, 0);
  EXPECT_EQ(hostless, 1);
  EXPECT_TRUE(weak.expired());  // the stopped routine released it
}

// Deactivating the owner stops its routine, and reactivating doesn't resume it. The wait stays the
// current step for good, so even the Then added later is only queued.
TEST(Async, DeactivatedOwnerStallsForGood) {
  TestEngine te;
  Host* host = NewHost();
  int done = 0;
  auto chain = Async::Create(host)->Wait(0.1f, TimeMode::Realtime)->Then([&] { ++done; });
  host->GetObject()->SetActive(false);
  host->GetObject()->SetActive(true);
  te.Seconds(0.5);
  chain->Then([&] { ++done; });
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(chain->InStep());
}

// The first Then needs no routine and runs despite the inactive owner. The Wait can't start its
// routine, logs one error and blocks the last Then, which leaves done at 1.
TEST(Async, RoutineStepOnAnInactiveOwnerStallsWithALoggedError) {
  TestEngine te;
  Host* host = NewHost();
  host->GetObject()->SetActive(false);
  int done = 0;
  auto chain = Async::Create(host)->Then([&] { ++done; })->Wait(0, TimeMode::Realtime)->Then([&] { ++done; });
  te.Frames(3);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(chain->InStep());
  EXPECT_EQ(te.log().Count(platform::LogLevel::Error), 1);
}

// The exception leaves its step unfinished, so the chain still counts as in a step and later steps
// are queued without running.
TEST(Async, ThrowingCallbackReachesTheCallerAndStallsTheChain) {
  TestEngine te;
  Host* host = NewHost();
  auto chain = Async::Create(host);
  EXPECT_THROW(chain->Then([] { throw std::runtime_error("boom"); }), std::runtime_error);
  int later = 0;
  chain->Then([&] { ++later; });
  EXPECT_EQ(later, 0);
  EXPECT_TRUE(chain->InStep());
}

TEST(Async, LoadSceneContinuesOnlyOnChainsThatSurviveTheLoad) {
  TestEngine te({.content = "vantrel", .firstScene = "A"});
  te.Frame();
  Host* sceneHost = NewHost();  // not persistent: unloaded with scene A
  int hostless = 0, owned = 0;
  std::string sceneSeen;
  Async::Create()->LoadScene("B")->Then([&] {
    ++hostless;
    sceneSeen = platform::SceneLoader::ActiveSceneName();
  });
  // This wait would finish in the next frame, but its owner is unloaded with scene A first.
  Async::Create(sceneHost)->Wait(0, TimeMode::Realtime)->Then([&] { ++owned; });
  te.Frames(3);
  EXPECT_EQ(hostless, 1);
  EXPECT_EQ(sceneSeen, "B");
  EXPECT_NE(te.engine().FindObject("Thing B"), nullptr);
  EXPECT_EQ(owned, 0);

  // A scene that can't be found logs one error and leaves the load step open, so the count stays
  // at 1.
  auto stalled = Async::Create()->LoadScene("Nowhere")->Then([&] { ++hostless; });
  te.Frames(2);
  EXPECT_EQ(hostless, 1);
  EXPECT_TRUE(stalled->InStep());
  EXPECT_EQ(te.log().CountContaining(platform::LogLevel::Error, "Nowhere"), 1);
}
