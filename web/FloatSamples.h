#pragma once
// A fixed set of floats and a digest of their text, shared by the native
// float-text test (which checks the digest against std::to_chars) and the
// browser build's check under node (which checks its own formatter against
// the same digest), so the web build is held to the native bytes.

#include <cstdint>
#include <cstring>

namespace zarnock::floatsamples {

/// FNV-1a over every sample's text, each followed by a newline, as
/// std::to_chars writes them (the shortest round-trip text is fully
/// specified, so any conforming library gives these bytes).
inline constexpr uint64_t TO_CHARS_DIGEST = 0x21f7f8087602a9e3ull;

inline float FromBits(uint32_t bits) {
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

/// Calls `visit(float)` for each finite sample: every binade's 32 lowest and
/// highest patterns (where rounding intervals are lopsided) and 200,000
/// pseudo-random bit patterns.
template <class Visit>
void ForEach(Visit visit) {
  for (uint32_t exp = 0; exp < 255; ++exp) {
    for (uint32_t low = 0; low < 32; ++low) {
      visit(FromBits(exp << 23 | low));
      visit(FromBits(exp << 23 | (0x7fffffu - low)));
    }
  }
  uint32_t x = 2463534242u;  // xorshift32
  for (int i = 0; i < 200000; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    float v = FromBits(x);
    if (v == v && v - v == 0) visit(v);  // finite
  }
}

struct Digest {
  uint64_t h = 14695981039346656037ull;
  void Add(const char* first, const char* last) {
    for (const char* c = first; c < last; ++c) h = (h ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
    h = (h ^ '\n') * 1099511628211ull;
  }
};

}  // namespace zarnock::floatsamples
