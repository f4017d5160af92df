#pragma once
// Value types shared by the engine and the game: vectors of single-precision
// floats, rotations, colours and rectangles. World units; angles in degrees.

#include <cmath>

namespace platform {

constexpr float PI = 3.14159265358979323846f;
constexpr float DEG2RAD = PI / 180.0f;
constexpr float RAD2DEG = 180.0f / PI;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  float SqrLength() const { return x * x + y * y; }
  static float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec2 XY() const { return {x, y}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
};

/// Unit quaternion. Euler angles are in degrees and follow the convention
/// "z first, then x, then y" (q = qy * qx * qz).
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat Identity() { return {0, 0, 0, 1}; }
  static Quat AngleAxis(float degrees, Vec3 axis);
  /// Inline for the common turn about z alone (every 2D angle), which skips
  /// the rotations by +0 about x and y: their product is exactly the
  /// identity, so the result is the same to the bit, without two sines,
  /// cosines and square roots.
  static Quat Euler(float xDeg, float yDeg, float zDeg) {
    if (xDeg == 0 && yDeg == 0 && !std::signbit(xDeg) && !std::signbit(yDeg))
      return Identity() * AngleAxis(zDeg, {0, 0, 1});
    return EulerTurned(xDeg, yDeg, zDeg);
  }
  static Quat Euler(Vec3 deg) { return Euler(deg.x, deg.y, deg.z); }
  /// Euler angles in degrees, each in [0, 360).
  Vec3 EulerAngles() const;
  /// Rotation about z in degrees, in (-180, 180]; exact for pure z rotations.
  float ZAngle() const;
  Quat operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vec3 operator*(Vec3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vec3 q{x, y, z};
    Vec3 t = Vec3::Cross(q, v) * 2.0f;
    return v + t * w + Vec3::Cross(q, t);
  }
  Quat Inverse() const { return {-x, -y, -z, w}; }
  Quat Normalized() const;
  constexpr bool operator==(const Quat&) const = default;
  static float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

 private:
  static Quat EulerTurned(float xDeg, float yDeg, float zDeg);
};

inline Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  float len = axis.Length();
  if (len <= 0) return Identity();
  axis = axis / len;
  float half = degrees * DEG2RAD * 0.5f;
  float s = std::sin(half);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

/// Linear RGBA colour, each channel in [0, 1].
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  static Color Lerp(Color p, Color q, float t) {
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
  }
  /// From "#rrggbb" or "#rrggbbaa"; returns false on malformed text.
  static bool FromHex(const char* text, Color& out);
};

/// Axis-aligned rectangle: position of its minimum corner and its size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  constexpr Vec2 Min() const { return {x, y}; }
  constexpr Vec2 Max() const { return {x + width, y + height}; }
  constexpr Vec2 Center() const { return {x + width / 2, y + height / 2}; }
  constexpr Vec2 Size() const { return {width, height}; }
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  constexpr bool operator==(const Rect&) const = default;
};

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace platform
