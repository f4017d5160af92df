#include "platform/core/Random.h"

namespace platform {

namespace {
uint32_t g_s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x85A308D3u};

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::Seed(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = SplitMix(x), b = SplitMix(x);
  g_s[0] = static_cast<uint32_t>(a);
  g_s[1] = static_cast<uint32_t>(a >> 32);
  g_s[2] = static_cast<uint32_t>(b);
  g_s[3] = static_cast<uint32_t>(b >> 32);
  if ((g_s[0] | g_s[1] | g_s[2] | g_s[3]) == 0) g_s[0] = 1;
}

uint32_t Random::Next() {
  uint32_t result = Rotl(g_s[1] * 5, 7) * 9;
  uint32_t t = g_s[1] << 9;
  g_s[2] ^= g_s[0];
  g_s[3] ^= g_s[1];
  g_s[1] ^= g_s[2];
  g_s[0] ^= g_s[3];
  g_s[2] ^= t;
  g_s[3] = Rotl(g_s[3], 11);
  return result;
}

float Random::Unit() {
  // 24 bits over 2^24 - 1 so that both 0 and 1 can come out.
  return static_cast<float>(Next() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Between(float min, float max) {
  float r = min + (max - min) * Unit();
  // Rounding can carry the sum just past an end: both ends are included,
  // neither is passed.
  float lo = min < max ? min : max, hi = min < max ? max : min;
  return r < lo ? lo : (r > hi ? hi : r);
}

int Random::Between(int min, int max) {
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Lemire's multiply-shift, unbiased enough for game use.
  uint64_t r = (static_cast<uint64_t>(Next()) * span) >> 32;
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r));
}

Vec2 Random::InUnitDisc() {
  for (;;) {
    float x = Between(-1.0f, 1.0f), y = Between(-1.0f, 1.0f);
    if (x * x + y * y <= 1.0f) return {x, y};
  }
}

}  // namespace platform
