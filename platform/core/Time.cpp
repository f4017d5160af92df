/*
 * Forwards the static accessors to the clock of the running engine, or to one idle clock when none
 * runs.
 */
#include "platform/core/Time.h"

#include "platform/core/Engine.h"

namespace platform {

namespace {
Clock g_idle;  // read when no engine runs
// Looked up again on every call, so values set while no engine runs stay in the idle clock.
Clock& C() {
  Engine* e = Engine::Current();
  return e ? e->GetClock() : g_idle;
}
}  // namespace

float Time::GameTime() { return static_cast<float>(GameTimeDouble()); }
double Time::GameTimeDouble() { return C().Now(); }
// Inside a physics step this is 0.02 whatever the time scale.
float Time::FrameDelta() {
  const Clock& c = C();
  return static_cast<float>(c.inPhysicsStep ? Clock::FIXED_STEP : c.deltaTime);
}
float Time::RealFrameDelta() { return static_cast<float>(C().realFrameDelta); }
float Time::RealTime() { return static_cast<float>(C().realTime); }
double Time::RealTimeDouble() { return C().realTime; }
float Time::TimeScale() { return static_cast<float>(C().timeScale); }
// NaN fails the comparison too, so it also becomes 0.
void Time::SetTimeScale(float scale) { C().timeScale = scale > 0 ? scale : 0; }
uint64_t Time::FrameCount() { return C().frameCount; }
int Time::TargetFrameRate() { return C().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { C().targetFrameRate = fps; }
int Time::SleepTimeout() { return C().sleepTimeout; }
void Time::SetSleepTimeout(int timeout) { C().sleepTimeout = timeout; }
bool Time::InPhysicsStep() { return C().inPhysicsStep; }

}  // namespace platform
