/*
 * Converts between quaternions and Euler angles in degrees, and parses hex colours. EulerTurned
 * and EulerAngles rely on the same rotation order, so changing one means changing the other.
 */
#include "platform/core/Math.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace platform {

Quat Quat::EulerTurned(float xDeg, float yDeg, float zDeg) {
  Quat qx = AngleAxis(xDeg, {1, 0, 0});
  Quat qy = AngleAxis(yDeg, {0, 1, 0});
  Quat qz = AngleAxis(zDeg, {0, 0, 1});
  return qy * qx * qz;
}

Quat Quat::Normalized() const {
  float n = std::sqrt(x * x + y * y + z * z + w * w);
  // A zero quaternion has no direction, and dividing by its length would give NaN.
  if (n <= 0) return Identity();
  return {x / n, y / n, z / n, w / n};
}

static float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // Adding 360 to a tiny negative remainder such as -0.000001 rounds to exactly 360; this brings
  // it back to 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

Vec3 Quat::EulerAngles() const {
  // Inverse of qy * qx * qz.
  float sinX = 2.0f * (w * x - y * z);
  // Rounding can push the value just past 1, where asin returns NaN.
  sinX = Clamp(sinX, -1.0f, 1.0f);
  float ex, ey, ez;
  // With X near 90 or -90 degrees, Y and Z turn about the same axis, so the whole turn is given to
  // Y.
  if (std::fabs(sinX) > 0.99999f) {
    ex = std::copysign(90.0f, sinX);
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * RAD2DEG;
    ez = 0;
  } else {
    ex = std::asin(sinX) * RAD2DEG;
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * RAD2DEG;
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * RAD2DEG;
  }
  return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

float Quat::ZAngle() const {
  // Not wrapped like EulerAngles: the result runs from -180 to 180.
  return std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z)) * RAD2DEG;
}

bool Color::FromHex(const char* text, Color& out) {
  if (!text || text[0] != '#') return false;
  size_t n = std::strlen(text + 1);
  if (n != 6 && n != 8) return false;
  // Six digits leave alpha at 255: "#FF0000" gives 1, 0, 0, 1.
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < n / 2; ++i) {
    unsigned byte = 0;
    for (int k = 0; k < 2; ++k) {
      char c = text[1 + i * 2 + k];
      unsigned d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return false;
      byte = byte * 16 + d;
    }
    v[i] = byte;
  }
  out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
  return true;
}

}  // namespace platform
