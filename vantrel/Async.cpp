/*
 * Runs a queue of step factories one at a time. Append queues a factory and calls MaybeTakeStep,
 * which starts it if the chain is idle; a routine step is handed to the owner and ends in
 * FinishedStep, which takes the next one. _inStep guards the order: while it is true, appends only
 * queue, and a routine that ends without FinishedStep leaves the chain stopped.
 */
#include "vantrel/Async.h"

#include <cassert>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "vantrel/AsyncHelper.h"

namespace vantrel {

namespace {

// The frame's own times: inside a physics step Time::FrameDelta() reads the
// fixed step, but a fade advances by whole frames.
double FrameTime(TimeMode mode) {
  const platform::Clock& clock = platform::Engine::Current()->GetClock();
  return mode == TimeMode::Unscaled ? clock.realFrameDelta : clock.deltaTime;
}

// Accumulated frame times land a hair short of a whole number of frames
// (60 x 1/60 is not exactly 1); the engine's timed waits use the same slack.
constexpr double TIME_EPSILON = 1e-9;

}  // namespace

Async::Async(PrivateTag, platform::Component* owner) : _owner(owner) {}

Async::Ptr Async::Create(platform::Component* owner) {
  assert(owner && "an Async chain needs an owner; use Create() for the persistent host");
  return std::make_shared<Async>(PrivateTag{}, owner);
}

Async::Ptr Async::Create() { return std::make_shared<Async>(PrivateTag{}, AsyncHelper::I()); }

Async::Ptr Async::Then(std::function<void()> callback) {
  // The empty routine returned here tells MaybeTakeStep that the step is already done.
  return Append([callback = std::move(callback)](const Ptr&) {
    if (callback) callback();
    return platform::Routine();
  });
}

Async::Ptr Async::Lerp(float from, float to, float over, std::function<void(float)> step, TimeMode timeMode) {
  // Captured by value, as the factory may run long after this call. The chain arrives as self when
  // the step starts; a Ptr held in its own queue would be a cycle that keeps a stalled chain
  // alive.
  return Append([=, step = std::move(step)](const Ptr& self) {
    return LerpRoutine(self, from, to, over, step, timeMode);
  });
}

Async::Ptr Async::Lerp(float over, std::function<void(float)> step, TimeMode timeMode) {
  return Lerp(0.0f, 1.0f, over, std::move(step), timeMode);
}

Async::Ptr Async::Wait(float secs, TimeMode timeMode) {
  return Append([=](const Ptr& self) { return WaitRoutine(self, secs, timeMode); });
}

Async::Ptr Async::Next(int frames) {
  return Append([=](const Ptr& self) { return NextRoutine(self, frames); });
}

Async::Ptr Async::Every(float secs, std::function<void()> callback) {
  return Append([secs, callback = std::move(callback)](const Ptr& self) { return EveryRoutine(self, secs, callback); });
}

Async::Ptr Async::LoadScene(std::string path) {
  return Append([path = std::move(path)](const Ptr& self) { return LoadSceneRoutine(self, path); });
}

Async::Ptr Async::Append(StepFactory factory) {
  _steps.push_back(std::move(factory));
  MaybeTakeStep();
  return shared_from_this();
}

void Async::MaybeTakeStep() {
  // A routine that completes inside its own start advances the chain from
  // FinishedStep; this call must not go on after starting one.
  Ptr self = shared_from_this();
  while (!_steps.empty() && !_inStep) {
    // Set before the factory runs, so a callback that appends to its own chain only queues, and
    // this loop picks the new step up afterwards.
    _inStep = true;
    StepFactory factory = std::move(_steps.front());
    _steps.pop_front();
    platform::Routine routine = factory(self);
    if (!routine) {
      _inStep = false;
      continue;
    }
    platform::Component* owner = _owner.Get();
    if (!owner) {
      platform::Log::Error("Cannot run a step of an Async chain: its owner is gone");
      // _inStep stays true here, which is what stalls the chain.
      return;
    }
    owner->StartRoutine(std::move(routine));
    return;
  }
}

void Async::FinishedStep() {
  _inStep = false;
  MaybeTakeStep();
}

// Parameters are taken by value so that they live in the coroutine: the factory that supplies them
// is destroyed when MaybeTakeStep returns.
platform::Routine Async::LerpRoutine(Ptr self, float from, float to, float over, std::function<void(float)> step,
                                     TimeMode timeMode) {
  double c = 0;
  const float change = to - from;
  while (c < over) {
    c += FrameTime(timeMode);
    // With over = 0.5 and frames of 0.2, c runs 0.2, 0.4, then 0.6 cut to 0.5, so step sees 0.4,
    // 0.8 and 1 of the change.
    if (!(c < over - TIME_EPSILON)) c = over;
    if (step) step(from + static_cast<float>(c / over) * change);
    co_await platform::NextFrame{};
  }
  // Rounding can make from + change miss the target slightly, so the exact value is passed last.
  if (step) step(to);
  self->FinishedStep();
}

platform::Routine Async::WaitRoutine(Ptr self, float secs, TimeMode timeMode) {
  if (timeMode == TimeMode::Realtime) co_await platform::WaitRealSeconds{secs};
  else co_await platform::WaitSeconds{secs};
  self->FinishedStep();
}

platform::Routine Async::NextRoutine(Ptr self, int frames) {
  // A negative count is never decremented, so it loops for good without overflowing.
  while (frames != 0) {
    co_await platform::EndOfFrame{};
    if (frames > 0) --frames;
  }
  self->FinishedStep();
}

// The body does not use self, but holding it keeps the chain alive while the routine exists.
platform::Routine Async::EveryRoutine([[maybe_unused]] Ptr self, float secs, std::function<void()> callback) {
  for (;;) {
    co_await platform::WaitSeconds{secs};
    if (callback) callback();
  }
}

platform::Routine Async::LoadSceneRoutine(Ptr self, std::string path) {
  std::shared_ptr<platform::SceneLoad> op = platform::SceneLoader::LoadAsync(path);
  if (!op) co_return;
  while (!op->IsDone()) co_await platform::NextFrame{};
  self->FinishedStep();
}

}  // namespace vantrel
