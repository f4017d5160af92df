/*
 * Converts real frame seconds into scaled game time and due fixed steps, carrying the remainder
 * over.
 */
#include "platform/core/FrameClock.h"

#include <algorithm>

namespace platform {

int FrameClock::BeginFrame(double dt) {
  if (!(dt >= 0)) dt = 0;
  dt = std::min(dt, Clock::MAX_FRAME_DT);
  _clock.realFrameDelta = dt;
  _clock.deltaTime = dt * _clock.timeScale;
  _clock.gameTime += _clock.deltaTime;
  _clock.realTime += dt;
  _clock.frameCount++;
  _clock.accumulator += _clock.deltaTime;
  int steps = 0;
  while (_clock.accumulator >= Clock::FIXED_STEP - STEP_TOLERANCE) {
    _clock.accumulator -= Clock::FIXED_STEP;
    // A step taken within the tolerance leaves a remainder slightly below zero, dropped here.
    if (_clock.accumulator < 0) _clock.accumulator = 0;
    ++steps;
  }
  return steps;
}

}  // namespace platform
