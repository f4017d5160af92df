// The shared generator's ranges and seeding.

#include "platform/core/Random.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Random, RangesAndReproducibility) {
  Random::Seed(42);
  std::vector<uint32_t> first;
  for (int i = 0; i < 5; ++i) first.push_back(Random::Next());
  Random::Seed(42);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::Next(), first[i]);

  bool sawMin = false, sawMaxMinusOne = false;
  for (int i = 0; i < 20000; ++i) {
    int v = Random::Between(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7);  // max excluded
    sawMin |= v == 3;
    sawMaxMinusOne |= v == 6;
    float f = Random::Between(-2.0f, 5.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 5.0f);
    Vec2 p = Random::InUnitDisc();
    ASSERT_LE(p.SqrLength(), 1.0f);
  }
  EXPECT_TRUE(sawMin && sawMaxMinusOne);
  EXPECT_EQ(Random::Between(5, 5), 5);
  EXPECT_EQ(Random::Between(2.0f, 2.0f), 2.0f);
}

TEST(Random, AFloatRangeNeverPassesItsEnds) {
  // This seed's first value is exactly 1, where min + (max - min) rounds
  // past max for these ends.
  const uint64_t SEED_OF_A_ONE = 19333426;
  Random::Seed(SEED_OF_A_ONE);
  ASSERT_EQ(Random::Unit(), 1.0f);
  Random::Seed(SEED_OF_A_ONE);
  EXPECT_EQ(Random::Between(-3.3f, 1.1f), 1.1f);
  Random::Seed(SEED_OF_A_ONE);
  EXPECT_EQ(Random::Between(1.1f, -3.3f), -3.3f);  // reversed ends stay inside too
}
