#pragma once
// Internal to the UI kit: a 2D affine map, p' = (a x + c y + tx, b x + d y + ty).

#include <cmath>

#include "platform/core/Math.h"

namespace platform {

struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine2 Scale(float s) { return {s, 0, 0, s, 0, 0}; }
  /// Translation, then z rotation in degrees, then x, y scale (applied first).
  static Affine2 Pose(Vec2 position, float degrees, Vec2 scale) {
    float r = degrees * DEG2RAD, cs = std::cos(r), sn = std::sin(r);
    return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, position.x, position.y};
  }
  Vec2 operator*(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  /// False when the map collapses the plane.
  bool Invert(Affine2& out) const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return false;
    float inv = 1.0f / det;
    out = {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    return true;
  }
};

}  // namespace platform
