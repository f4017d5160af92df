#pragma once
// A rendered frame read back as tightly packed 8-bit RGB rows, top row
// first (the order PNG files use).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;

  /// The colour at (x, y) pixels from the bottom-left corner; transparent
  /// black outside the picture.
  Color At(int x, int y) const;
  /// Writes a PNG file; false (with an error logged) when that fails.
  bool WritePng(const std::string& path) const;
};

}  // namespace platform
