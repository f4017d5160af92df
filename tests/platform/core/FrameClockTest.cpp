// The fixed-step clock on its own: frame times in, physics steps out.

#include "platform/core/FrameClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform;

// Runs each frame rate and scale for 200000 frames, executing the steps BeginFrame asks for, so a
// tiny error per frame would add up to a wrong total.
TEST(FrameClock, StepsKeepPaceWithGameTimeAtAnyFrameRateAndScale) {
  struct Case {
    double fps;
    double scale;
  };
  const Case cases[] = {{60, 1}, {50, 1}, {30, 1}, {144, 1}, {240, 1}, {61.3, 1}, {60, 0.5}, {144, 0.37}, {60, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.fps << " fps, scale " << c.scale);
    Clock clock;
    clock.timeScale = c.scale;
    FrameClock fc(clock);
    long steps = 0;
    int most = 0;
    for (int i = 0; i < 200000; ++i) {
      int n = fc.BeginFrame(1.0 / c.fps);
      for (int k = 0; k < n; ++k) {
        fc.BeginStep();
        fc.EndStep();
      }
      steps += n;
      most = std::max(most, n);
    }
    // No step lost or gained to rounding over an hour of frames.
    EXPECT_EQ(steps, static_cast<long>(std::floor(clock.gameTime / Clock::FIXED_STEP + 1e-6)));
    // Fixed time has to be the step count times the step length; the count in turn is held to the
    // game time above.
    EXPECT_NEAR(clock.fixedTime, steps * Clock::FIXED_STEP, 1e-6);
    // No frame may burst: at 60 fps and scale 3 a frame brings 0.05 s of game time, 2.5 steps of
    // 0.02 s, so 3 is the most allowed.
    EXPECT_LE(most, static_cast<int>(std::ceil(c.scale / c.fps / Clock::FIXED_STEP)));
    EXPECT_EQ(clock.frameCount, 200000u);
    EXPECT_NEAR(clock.realTime, 200000 / c.fps, 1e-6);
  }
}

TEST(FrameClock, StallsAreClampedBadFrameTimesCountAsZeroAndStepsReadTheirOwnTime) {
  Clock clock;
  FrameClock fc(clock);
  EXPECT_EQ(fc.BeginFrame(2.0), 16);  // a third of a second at most
  EXPECT_NEAR(clock.realFrameDelta, 1.0 / 3.0, 1e-12);
  // NaN compares false with everything, so a plain test for negative times would let it through,
  // and once added it would stay in the game time.
  for (double bad : {-1.0, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
    double before = clock.gameTime;
    EXPECT_EQ(fc.BeginFrame(bad), 0);
    EXPECT_EQ(clock.gameTime, before);
    EXPECT_EQ(clock.realFrameDelta, 0);
  }
  clock.timeScale = 0;
  EXPECT_EQ(fc.BeginFrame(0.3), 0) << "no step while the game is stopped";
  EXPECT_NEAR(clock.realFrameDelta, 0.3, 1e-12);

  clock.timeScale = 1;
  Clock fresh;
  FrameClock f2(fresh);
  // 0.05 s holds two steps of 0.02 s and leaves 0.01 s in the accumulator. Now() reads 0.02 and
  // 0.04 inside the steps, and the frame's 0.05 between them.
  ASSERT_EQ(f2.BeginFrame(0.05), 2);
  f2.BeginStep();
  EXPECT_TRUE(fresh.inPhysicsStep);
  EXPECT_NEAR(fresh.Now(), 0.02, 1e-12);
  f2.EndStep();
  EXPECT_NEAR(fresh.Now(), 0.05, 1e-12);
  f2.BeginStep();
  EXPECT_NEAR(fresh.Now(), 0.04, 1e-12);
  f2.EndStep();
  EXPECT_NEAR(fresh.accumulator, 0.01, 1e-9);
}
