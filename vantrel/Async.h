#pragma once
// A chain of steps run strictly one after another over frames of the main
// loop: immediate callbacks, and routines (waits, value fades, frame skips,
// endless repeats, scene loads) hosted by the chain's owner component.
//
//   Async::Create(this)->Wait(0.5f, TimeMode::Realtime)->Then([this] { Spawn(); });
//
// Each operation appends a step and returns the chain. An idle chain starts
// the step inside the appending call: a Then on a new chain has called its
// callback when Then returns, a Lerp has delivered its first value. A call
// that appends while a step is running (a later call of the same expression,
// or a callback of this chain) only appends.
//
// Ownership is shared: the caller's pointer and the running routine each
// keep the chain alive, so callers may drop theirs at once. When the owner's
// object is deactivated or destroyed, the running routine stops without
// completing and the chain stalls for good: the remaining steps, and any
// appended later, never run. Chains built without an owner run on the
// persistent AsyncHelper and survive scene loads.
//
// Clocks, by operation (see TimeMode):
//   Lerp   Realtime: scaled frame time; Unscaled: unscaled frame time
//   Wait   Realtime: unscaled real time; Unscaled: scaled game time
//   Every  always scaled game time
//
// Routine steps resume at frame step 6 (after the frame updates); Next
// resumes at step 11 (end of frame). A callback that throws leaves the chain
// stalled; the error reaches the appending call (immediate steps) or the
// frame loop's log (routine steps).

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "vantrel/TimeMode.h"

namespace vantrel {

class Async : public std::enable_shared_from_this<Async> {
 public:
  using Ptr = std::shared_ptr<Async>;

  /// An empty chain whose routines run on `owner` (which must be set).
  static Ptr Create(platform::Component* owner);
  /// An empty chain whose routines run on AsyncHelper::I().
  static Ptr Create();

  /// Immediate step: calls `callback` (may be empty).
  Ptr Then(std::function<void()> callback);
  /// Calls `step` once per frame with a value moving from `from` to `to` over
  /// `over` seconds of the mode's frame time; the first value comes from the
  /// frame in which the step starts, and `to` is passed once more, exactly,
  /// in the frame after the value reaches it. `over` <= 0 (or NaN) passes `to`
  /// once and completes at once.
  Ptr Lerp(float from, float to, float over, std::function<void(float)> step, TimeMode timeMode);
  /// Lerp from 0 to 1.
  Ptr Lerp(float over, std::function<void(float)> step, TimeMode timeMode);
  /// Completes after `secs` seconds of the mode's clock, in the first frame
  /// at which they have passed; always in a later frame, even for `secs` <= 0.
  Ptr Wait(float secs, TimeMode timeMode);
  /// Completes at the `frames`-th end-of-frame point (the first is the end of
  /// the current frame); 0 completes at once, a negative count never.
  Ptr Next(int frames);
  /// Calls `callback` every `secs` seconds of scaled game time, forever;
  /// steps appended after it never run.
  Ptr Every(float secs, std::function<void()> callback);
  /// Loads a scene asynchronously (single mode); completes once it is loaded
  /// and active. An unknown scene stalls the chain (the platform logs it).
  Ptr LoadScene(std::string path);

  /// A step is in progress (or the chain has stalled on one).
  bool InStep() const { return _inStep; }
  /// Steps appended but not started.
  size_t PendingSteps() const { return _steps.size(); }

  Async(const Async&) = delete;
  Async& operator=(const Async&) = delete;

 private:
  struct PrivateTag {};

 public:
  /// Use Create.
  Async(PrivateTag, platform::Component* owner);

 private:
  // Performs an immediate step and returns an empty routine, or returns the
  // step's routine (not yet started).
  using StepFactory = std::function<platform::Routine(const Ptr& self)>;

  Ptr Append(StepFactory factory);
  void MaybeTakeStep();
  void FinishedStep();

  static platform::Routine LerpRoutine(Ptr self, float from, float to, float over, std::function<void(float)> step,
                                       TimeMode timeMode);
  static platform::Routine WaitRoutine(Ptr self, float secs, TimeMode timeMode);
  static platform::Routine NextRoutine(Ptr self, int frames);
  static platform::Routine EveryRoutine(Ptr self, float secs, std::function<void()> callback);
  static platform::Routine LoadSceneRoutine(Ptr self, std::string path);

  platform::Ref<platform::Component> _owner;
  bool _inStep = false;
  std::deque<StepFactory> _steps;
};

}  // namespace vantrel
