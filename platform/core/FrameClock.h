#pragma once
// The frame loop's clock: step 1 of a frame (frame time, game time, frame
// count) and the fixed-step accumulator that says how many physics steps
// the frame holds. It works on a plain Clock, so a test drives it with any
// sequence of frame times and reads every value back.
//
// Per frame: BeginFrame(dt), then for each of the steps it returned
// BeginStep() ... EndStep(). Inside a step game time reads the step's time
// (Clock::Now). The steps are counted when the frame begins: a time-scale
// change made during the frame counts from the next frame on.

#include "platform/core/Time.h"

namespace platform {

class FrameClock {
 public:
  /// Tolerance of the accumulator test: a step is due when the accumulator
  /// holds a fixed step less this, so 60 Hz frames never lose a step to
  /// rounding.
  static constexpr double STEP_TOLERANCE = 1e-9;

  explicit FrameClock(Clock& clock) : _clock(clock) {}

  /// Step 1 with `dt` real seconds (negative or not a number: 0; at most
  /// Clock::MAX_FRAME_DT): advances unscaled time, scaled frame time, game
  /// time and the frame count, and returns how many fixed steps this frame
  /// holds (none while the time scale is 0).
  int BeginFrame(double dt);
  /// Enters the next fixed step: fixed time advances by one step and game
  /// time reads it until EndStep.
  void BeginStep() {
    _clock.fixedTime += Clock::FIXED_STEP;
    _clock.inPhysicsStep = true;
  }
  void EndStep() { _clock.inPhysicsStep = false; }

 private:
  Clock& _clock;
};

}  // namespace platform
