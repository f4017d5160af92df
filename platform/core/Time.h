#pragma once
// The engine's clocks, read through static accessors. Values belong to the
// running engine; each engine start resets them.
//
// Inside a physics step GameTime() reads the fixed-step time and FrameDelta()
// the fixed step; elsewhere they read the frame's values.

#include <cstdint>

namespace platform {

/// State behind the Time accessors; owned by the engine.
struct Clock {
  static constexpr double FIXED_STEP = 0.02;
  static constexpr double MAX_FRAME_DT = 1.0 / 3.0;

  double timeScale = 1.0;
  double gameTime = 0;        // sum of scaled frame times
  double fixedTime = 0;       // sum of physics steps
  double realTime = 0;    // sum of unscaled frame times
  double deltaTime = 0;       // scaled frame time of the current frame
  double realFrameDelta = 0;
  double accumulator = 0;     // scaled time not yet consumed by physics steps
  uint64_t frameCount = 0;
  bool inPhysicsStep = false;
  int targetFrameRate = -1;   // -1: platform default
  int sleepTimeout = -2;      // -1: never sleep; -2: system setting

  /// The game time that reads now: the step's inside a physics step, else
  /// the frame's. Waits and delayed destroys count from it.
  double Now() const { return inPhysicsStep ? fixedTime : gameTime; }
};

class Time {
 public:
  static constexpr int NEVER_SLEEP = -1;
  static constexpr int SYSTEM_SLEEP_SETTING = -2;

  /// Game time in seconds (scaled by the time scale).
  static float GameTime();
  static double GameTimeDouble();
  /// Scaled time of this frame in seconds (the fixed step inside a physics step).
  static float FrameDelta();
  /// Real duration of this frame in seconds.
  static float RealFrameDelta();
  /// Real seconds since the engine started.
  static float RealTime();
  static double RealTimeDouble();
  /// Seconds per physics step (0.02).
  static float FixedStep() { return static_cast<float>(Clock::FIXED_STEP); }
  static float TimeScale();
  /// Sets the time scale; negative values are clamped to 0.
  static void SetTimeScale(float scale);
  /// Frames begun since the engine started (1 during the first frame).
  static uint64_t FrameCount();
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);
  /// NEVER_SLEEP or SYSTEM_SLEEP_SETTING.
  static int SleepTimeout();
  static void SetSleepTimeout(int timeout);
  static bool InPhysicsStep();
};

}  // namespace platform
