// The browser build writes floats with WriteShortestFloat; its text must be
// the bytes std::to_chars writes natively, or stored files would differ.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "vantrel/FloatText.h"
#include "web/FloatSamples.h"

namespace {

std::string Ours(float v) {
  char buf[vantrel::FLOAT_TEXT_MAX];
  return std::string(buf, vantrel::WriteShortestFloat(buf, v));
}

std::string Library(float v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

float FromBits(uint32_t bits) {
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Counts mismatches and shows the first few, so one run tells the pattern.
struct Comparer {
  int failures = 0;
  void Check(float v) {
    if (!std::isfinite(v)) return;
    std::string ours = Ours(v), lib = Library(v);
    if (ours != lib && ++failures <= 10) ADD_FAILURE() << "ours " << ours << " to_chars " << lib;
  }
};

}  // namespace

TEST(FloatText, MatchesToCharsOnChosenValues) {
  Comparer c;
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 0.3f, 1.5f, 100.0f, 1e4f, 1e5f, 123456.0f, 1234567.0f,
                          1e7f, 16777216.0f, 1e10f, 1.2345678e12f, 3.4028235e38f, 1e-5f, 1e-4f, 0.001234f,
                          1.17549435e-38f, 1.4e-45f, 9.999999e-5f, 2.5f, 0.000099999994f,
                          std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::epsilon()};
  for (float v : values) c.Check(v);
  EXPECT_EQ(Ours(0.1f), "0.1");
  EXPECT_EQ(Ours(-0.0f), "-0");
  EXPECT_EQ(Ours(1e10f), "1e+10");
}

// Every binade's edges (where the rounding interval is lopsided), powers of
// ten and their neighbours, and integers where fixed and scientific trade.
TEST(FloatText, MatchesToCharsAtEdges) {
  Comparer c;
  for (uint32_t exp = 0; exp < 255; ++exp) {
    for (uint32_t low = 0; low < 64; ++low) {
      c.Check(FromBits(exp << 23 | low));
      c.Check(FromBits(exp << 23 | (0x7fffffu - low)));
    }
  }
  for (int e = -45; e <= 38; ++e) {
    float p = std::pow(10.0f, static_cast<float>(e));
    float v = p;
    for (int i = 0; i < 16; ++i) v = std::nextafter(v, 0.0f), c.Check(v);
    v = p;
    for (int i = 0; i < 16; ++i) v = std::nextafter(v, std::numeric_limits<float>::infinity()), c.Check(v);
  }
  for (int i = 1; i < 200000; ++i) c.Check(static_cast<float>(i) * 997.0f);
  EXPECT_EQ(c.failures, 0);
}

TEST(FloatText, MatchesToCharsOnRandomBitPatterns) {
  Comparer c;
  std::mt19937 rng(20261225);
  for (int i = 0; i < 1500000; ++i) c.Check(FromBits(static_cast<uint32_t>(rng())));
  // Values of the size game data holds, where most stored floats live.
  std::uniform_real_distribution<float> game(-10000.0f, 10000.0f);
  for (int i = 0; i < 500000; ++i) c.Check(game(rng));
  EXPECT_EQ(c.failures, 0);
}

// The browser build checks its formatter under node against this digest.
TEST(FloatText, SharedSamplesDigestIsToCharsText) {
  zarnock::floatsamples::Digest lib, ours;
  zarnock::floatsamples::ForEach([&](float v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    lib.Add(buf, res.ptr);
    char mine[vantrel::FLOAT_TEXT_MAX];
    ours.Add(mine, vantrel::WriteShortestFloat(mine, v));
  });
  EXPECT_EQ(ours.h, lib.h);
  EXPECT_EQ(lib.h, zarnock::floatsamples::TO_CHARS_DIGEST) << std::hex << "digest 0x" << lib.h;
}
