#pragma once
// The bit mixer of the physics world's flat tables (PassMemo, PairTable):
// spreads keys whose low bits repeat (addresses, packed ids) over a table
// indexed by the low bits.

#include <cstdint>

namespace platform {

inline uint64_t HashMix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  return x;
}

}  // namespace platform
