// The device ring: order kept across the wrap, and a full ring refuses
// rather than overwrites.

#include "platform/audio/AudioRing.h"

#include <gtest/gtest.h>

using platform::AudioRing;

TEST(AudioRing, KeepsOrderAcrossTheWrapAndNeverOverwrites) {
  AudioRing ring(6);  // rounds up to 8
  ASSERT_EQ(ring.Capacity(), 8u);
  float in[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  float out[10];
  EXPECT_EQ(ring.Write(in, 5), 5u);
  EXPECT_EQ(ring.Read(out, 3), 3u);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(ring.Write(in + 5, 5), 5u);  // wraps
  EXPECT_EQ(ring.WriteSilence(4), 1u);   // only one slot left
  EXPECT_EQ(ring.Write(in, 1), 0u);
  EXPECT_EQ(ring.Size(), 8u);
  EXPECT_EQ(ring.Read(out, 10), 8u);
  const float expected[10] = {4, 5, 6, 7, 8, 9, 10, 0, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], expected[i]) << i;
  EXPECT_EQ(ring.Size(), 0u);
}
