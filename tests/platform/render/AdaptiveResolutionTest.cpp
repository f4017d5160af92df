// The render scale's rule: late frames lower it, a run of frames on time
// raises it, it never leaves its bounds, and a size that keeps making frames
// late is tried again ever more rarely.

#include "platform/render/AdaptiveResolution.h"

#include <gtest/gtest.h>

using platform::AdaptiveResolution;

namespace {
constexpr double ON_TIME = 1.0 / 60.0;
constexpr double LATE = 3.0 / 60.0;

// Feeds `count` frames of `interval`; returns how many changed the scale.
int Frames(AdaptiveResolution& r, int count, double interval) {
  int changes = 0;
  for (int i = 0; i < count; ++i) changes += r.OnFrame(interval) ? 1 : 0;
  return changes;
}
}  // namespace

TEST(AdaptiveResolution, LateFramesLowerItRoomRaisesItAndTheBoundsHold) {
  AdaptiveResolution r(1.0f, 2.0f);
  EXPECT_FLOAT_EQ(r.Scale(), 2.0f);
  EXPECT_EQ(Frames(r, 1000, ON_TIME), 0);  // on time at the top: stays
  EXPECT_FLOAT_EQ(r.Scale(), 2.0f);

  // A few late frames in a window are noise; more step it down.
  EXPECT_EQ(Frames(r, AdaptiveResolution::LATE_IN_WINDOW - 1, LATE), 0);
  EXPECT_FLOAT_EQ(r.Scale(), 2.0f);
  EXPECT_EQ(Frames(r, 1, LATE), 1);
  EXPECT_FLOAT_EQ(r.Scale(), 2.0f * AdaptiveResolution::DOWN);

  // Late all the time: down to the CSS size and no lower.
  Frames(r, 1000, LATE);
  EXPECT_FLOAT_EQ(r.Scale(), 1.0f);

  // Room: after a run of frames on time it climbs back, to the top and no higher.
  EXPECT_EQ(Frames(r, AdaptiveResolution::ROOM - 1, ON_TIME), 0);
  EXPECT_EQ(Frames(r, 1, ON_TIME), 1);
  EXPECT_FLOAT_EQ(r.Scale(), AdaptiveResolution::UP);
  Frames(r, 100 * AdaptiveResolution::ROOM, ON_TIME);
  EXPECT_FLOAT_EQ(r.Scale(), 2.0f);

  // Late frames scattered below the threshold of each window never lower it.
  for (int i = 0; i < 100; ++i) {
    Frames(r, AdaptiveResolution::LATE_IN_WINDOW - 1, LATE);
    Frames(r, AdaptiveResolution::WINDOW, ON_TIME);
  }
  EXPECT_FLOAT_EQ(r.Scale(), 2.0f);

  AdaptiveResolution flat(1.0f, 0.5f);  // a screen no denser than CSS pixels
  Frames(flat, 1000, LATE);
  Frames(flat, 1000, ON_TIME);
  EXPECT_FLOAT_EQ(flat.Scale(), 1.0f);
}

TEST(AdaptiveResolution, ASizeThatKeepsFailingIsTriedAgainEverMoreRarely) {
  AdaptiveResolution r(1.0f, 2.0f);
  Frames(r, AdaptiveResolution::LATE_IN_WINDOW, LATE);  // one step down
  const float settled = r.Scale();
  int wait = AdaptiveResolution::ROOM;
  for (int round = 0; round < 3; ++round) {
    // Exactly `wait` frames on time bring the step up...
    EXPECT_EQ(Frames(r, wait - 1, ON_TIME), 0) << "round " << round;
    EXPECT_EQ(Frames(r, 1, ON_TIME), 1) << "round " << round;
    // ...which is too much again: back down, and the next try waits twice as long.
    Frames(r, AdaptiveResolution::LATE_IN_WINDOW, LATE);
    EXPECT_NEAR(r.Scale(), settled, 1e-5) << "round " << round;
    wait *= 2;
  }

  // A pause (a hidden tab) counts as neither late nor on time.
  r.Restart();
  EXPECT_FLOAT_EQ(r.Scale(), settled);
}
