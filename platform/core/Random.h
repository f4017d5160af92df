#pragma once
// The one shared random generator (xoshiro128**), seedable so that headless
// runs are reproducible. Reseeded by every engine start.

#include <cstdint>

#include "platform/core/Math.h"

namespace platform {

class Random {
 public:
  static void Seed(uint64_t seed);
  /// Uniform float in [min, max], both ends included.
  static float Between(float min, float max);
  /// Uniform integer in [min, max), max excluded; returns min when max <= min.
  static int Between(int min, int max);
  /// Uniform float in [0, 1], both ends included.
  static float Unit();
  /// Uniform point inside the unit circle.
  static Vec2 InUnitDisc();
  /// Raw 32 random bits.
  static uint32_t Next();
};

}  // namespace platform
