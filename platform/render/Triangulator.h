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
  template <class Index>
  static void Fan(std::span<const Vec2> points, uint32_t base, float sign, std::vector<Index>& out) {
    // Collinear points give zero-area fan triangles: they cover nothing, and
    // a rasteriser that draws their line anyway would blend it twice.
    for (uint32_t i = 1; i + 1 < points.size(); ++i) {
      if (Cross(points[0], points[i], points[i + 1]) * sign <= 0) continue;
      out.push_back(static_cast<Index>(base));
      out.push_back(static_cast<Index>(base + i));
      out.push_back(static_cast<Index>(base + i + 1));
    }
  }
  /// Twice the signed area of the triangle oab.
  static float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

 private:
  std::vector<uint32_t> _ring;  // indices of the vertices not yet clipped
};

}  // namespace platform
