#pragma once
// Splits a simple polygon (convex or concave, either winding) into
// triangles: a fan for convex outlines, ear clipping otherwise. Scratch
// buffers are kept, so a warm triangulator does not allocate.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Triangulator {
 public:
  /// Appends index triples (into `points`, offset by `base`) to `out`.
  /// Degenerate outlines (fewer than 3 points, no area) add nothing. A
  /// self-intersecting outline still yields triangles covering it roughly.
  /// True when the outline was convex and became a fan around its first point.
  bool Triangulate(std::span<const Vec2> points, uint32_t base, std::vector<int>& out);

  static float SignedArea(std::span<const Vec2> points);
  /// Appends the fan of a convex outline around its first point, leaving out
  /// triangles without area; `sign` is the sign of its signed area.
  static void Fan(std::span<const Vec2> points, uint32_t base, float sign, std::vector<int>& out);

 private:
  std::vector<uint32_t> _ring;  // indices of the vertices not yet clipped
};

}  // namespace platform
