/*
 * Splits an outline into index triples. The signed area gives the winding and rejects flat
 * outlines; a convex outline then becomes a fan, and the rest goes through ear clipping on a ring
 * of vertex indices that shrinks to one last triangle.
 */
#include "platform/render/Triangulator.h"

#include <cmath>

namespace platform {

namespace {

// Inside or on the edge of the counter-clockwise triangle abc.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return Triangulator::Cross(a, b, p) >= 0 && Triangulator::Cross(b, c, p) >= 0 && Triangulator::Cross(c, a, p) >= 0;
}

}  // namespace

// Shoelace sum, positive for counter-clockwise outlines. Doubles keep precision when large
// products nearly cancel.
float Triangulator::SignedArea(std::span<const Vec2> points) {
  double sum = 0;
  for (size_t i = 0, n = points.size(); i < n; ++i) {
    Vec2 a = points[i], b = points[(i + 1) % n];
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return static_cast<float>(sum * 0.5);
}

bool Triangulator::Triangulate(std::span<const Vec2> points, uint32_t base, std::vector<int>& out) {
  const size_t n = points.size();
  if (n < 3) return false;
  float area = SignedArea(points);
  // Written as a negated comparison so that a NaN area is rejected too.
  if (!(std::fabs(area) > 1e-12f)) return false;
  const float sign = area > 0 ? 1.0f : -1.0f;

  bool convex = true;
  for (size_t i = 0; i < n && convex; ++i) {
    if (Triangulator::Cross(points[i], points[(i + 1) % n], points[(i + 2) % n]) * sign < 0) convex = false;
  }
  if (convex) {
    Fan(points, base, sign, out);
    return true;
  }

  // Ear clipping on a counter-clockwise ring of indices.
  _ring.clear();
  for (uint32_t i = 0; i < n; ++i) _ring.push_back(sign > 0 ? i : static_cast<uint32_t>(n - 1 - i));
  size_t misses = 0;
  size_t i = 0;
  while (_ring.size() > 3) {
    size_t m = _ring.size();
    // Clipping the last ring entry leaves i one past the end, so it wraps here.
    if (i >= m) i = 0;
    uint32_t ip = _ring[(i + m - 1) % m], ic = _ring[i], in = _ring[(i + 1) % m];
    Vec2 a = points[ip], b = points[ic], c = points[in];
    bool ear = Triangulator::Cross(a, b, c) > 0;
    if (ear) {
      for (size_t k = 0; k < m && ear; ++k) {
        uint32_t v = _ring[k];
        if (v == ip || v == ic || v == in) continue;
        Vec2 p = points[v];
        // Another vertex at the same position as a corner would count as inside and block the ear,
        // so it is ignored.
        if (p == a || p == b || p == c) continue;
        if (InTriangle(p, a, b, c)) ear = false;
      }
    }
    // After a full lap without an ear the outline is not simple (or is
    // numerically flat here): clip anyway so the loop always ends.
    if (ear || misses >= m) {
      out.push_back(static_cast<int>(base + ip));
      out.push_back(static_cast<int>(base + ic));
      out.push_back(static_cast<int>(base + in));
      _ring.erase(_ring.begin() + static_cast<std::ptrdiff_t>(i));
      misses = 0;
    } else {
      ++i;
      ++misses;
    }
  }
  out.push_back(static_cast<int>(base + _ring[0]));
  out.push_back(static_cast<int>(base + _ring[1]));
  out.push_back(static_cast<int>(base + _ring[2]));
  // False here does not mean failure: triangles were added, but not as a fan.
  return false;
}

}  // namespace platform
