// The program's own float trigonometry (core/FloatMath.cpp): within one ulp
// of the exact value (the C library's double functions stand for it), the
// special values as the C standard has them, and in effect for every call
// of the program, std::sin(float) included.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

int64_t Ulps(float a, float b) {
  int32_t ia, ib;
  std::memcpy(&ia, &a, 4);
  std::memcpy(&ib, &b, 4);
  if (ia < 0) ia = static_cast<int32_t>(0x80000000u - static_cast<uint32_t>(ia));
  if (ib < 0) ib = static_cast<int32_t>(0x80000000u - static_cast<uint32_t>(ib));
  return std::llabs(static_cast<int64_t>(ia) - ib);
}

}  // namespace

TEST(FloatMath, WithinAnUlpOfTheExactValue) {
  std::mt19937 rng(7);
  struct Range {
    float lo, hi;
  } ranges[] = {{-4, 4}, {-400, 400}, {-1e5f, 1e5f}, {-1e-3f, 1e-3f}};
  int64_t worst[6] = {};
  for (const Range& r : ranges) {
    std::uniform_real_distribution<float> d(r.lo, r.hi);
    for (int i = 0; i < 200000; ++i) {
      const float x = d(rng), y = d(rng), v = x / r.hi;
      const double dx = x, dy = y;
      float s, c;
      sincosf(x, &s, &c);
      const int64_t u[6] = {Ulps(std::sin(x), static_cast<float>(std::sin(dx))),
                            Ulps(std::cos(x), static_cast<float>(std::cos(dx))),
                            Ulps(std::atan2(y, x), static_cast<float>(std::atan2(dy, dx))),
                            Ulps(s, std::sin(x)) + Ulps(c, std::cos(x)),
                            Ulps(std::asin(v), static_cast<float>(std::asin(static_cast<double>(v)))),
                            Ulps(std::atan(x), static_cast<float>(std::atan(dx)))};
      for (int k = 0; k < 6; ++k) worst[k] = std::max(worst[k], u[k]);
    }
  }
  EXPECT_LE(worst[0], 1) << "sin";
  EXPECT_LE(worst[1], 1) << "cos";
  EXPECT_LE(worst[2], 1) << "atan2";
  EXPECT_EQ(worst[3], 0) << "sincos is sin and cos";
  EXPECT_LE(worst[4], 1) << "asin";
  EXPECT_LE(worst[5], 1) << "atan";
}

TEST(FloatMath, SpecialValues) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(std::sin(inf)));
  EXPECT_TRUE(std::isnan(std::cos(nan)));
  EXPECT_TRUE(std::isnan(std::asin(1.5f)));
  EXPECT_EQ(std::sin(0.0f), 0.0f);
  EXPECT_TRUE(std::signbit(std::sin(-0.0f)));
  EXPECT_EQ(std::cos(0.0f), 1.0f);
  const float pi = 3.14159265f;
  EXPECT_EQ(std::atan2(0.0f, 1.0f), 0.0f);
  EXPECT_EQ(std::atan2(0.0f, -1.0f), pi);
  EXPECT_EQ(std::atan2(-0.0f, -1.0f), -pi);
  EXPECT_EQ(std::atan2(1.0f, 0.0f), pi / 2);
  EXPECT_EQ(std::atan2(-1.0f, 0.0f), -pi / 2);
  EXPECT_EQ(std::atan2(inf, inf), pi / 4);
  EXPECT_EQ(std::atan2(inf, -inf), 3 * pi / 4);
  EXPECT_EQ(std::atan2(1.0f, -inf), pi);
  EXPECT_TRUE(std::isnan(std::atan2(nan, 1.0f)));
  EXPECT_EQ(std::acos(1.0f), 0.0f);
  EXPECT_EQ(std::acos(-1.0f), pi);
}

// The sine and cosine of recent angles are remembered: an angle asked again,
// right away or after thousands of others have taken its place, gets the same
// bits, from each of sinf, cosf and sincosf, and a remembered angle never
// answers for another one (-0 and 0, neighbours one ulp apart).
TEST(FloatMath, RepeatedAnglesGetTheSameBits) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> d(-7, 7);
  std::vector<float> angles = {0.0f, -0.0f, 1e-5f, -1e-5f, 1.0f, std::nextafter(1.0f, 2.0f), 3.14159265f};
  for (int i = 0; i < 2000; ++i) angles.push_back(d(rng));
  std::vector<float> s0(angles.size()), c0(angles.size());
  for (size_t i = 0; i < angles.size(); ++i) sincosf(angles[i], &s0[i], &c0[i]);
  auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < angles.size(); ++i) {
      float s, c;
      sincosf(angles[i], &s, &c);
      ASSERT_TRUE(same(s, s0[i]) && same(c, c0[i])) << angles[i];
      ASSERT_TRUE(same(std::sin(angles[i]), s0[i]) && same(std::cos(angles[i]), c0[i])) << angles[i];
    }
    for (int i = 0; i < 20000; ++i) (void)std::sin(d(rng));  // others take the remembered places
  }
  EXPECT_TRUE(std::signbit(s0[1]));
  EXPECT_FALSE(std::signbit(s0[0]));
  EXPECT_NE(s0[4], s0[5]);
}
