#include "platform/physics/ShapeBuilder.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderRecord.h"

namespace platform {

namespace {
// Box2D merges corners closer than this and refuses hulls of less than three.
constexpr float MIN_EDGE = 2.0f * b2_linearSlop;

float Cross(Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

float SignedArea(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) a += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
  return a / 2;
}

bool IsConvex(const std::vector<Vec2>& p) {
  size_t n = p.size();
  for (size_t i = 0; i < n; ++i)
    if (Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < 0) return false;
  return true;
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Box2D welds corners closer than half a linear slop, also corners that are
// not neighbours, and aborts when fewer than three are left.
bool Collapses(const Vec2* pts, int count) {
  constexpr float WELD = 0.5f * b2_linearSlop;
  int kept = 0;
  for (int i = 0; i < count && kept < 3; ++i) {
    bool distinct = true;
    for (int j = 0; j < i && distinct; ++j) distinct = (pts[i] - pts[j]).Length() >= WELD;
    if (distinct) ++kept;
  }
  return kept < 3;
}
}  // namespace

ShapeBuilder::ShapeBuilder(BodyHandle* body, const Collider& collider, ColliderRecord& record, const Frame& frame)
    : _body(body), _collider(collider), _record(record), _frame(frame) {}

Vec2 ShapeBuilder::ToBody(Vec2 local) const {
  Vec2 s{local.x * _frame.scale.x, local.y * _frame.scale.y};
  float c = std::cos(_frame.angle), sn = std::sin(_frame.angle);
  return {_frame.offset.x + c * s.x - sn * s.y, _frame.offset.y + sn * s.x + c * s.y};
}

void ShapeBuilder::Fail(const char* what) const {
  const Object* o = _collider.GetObject();
  Log::Error(std::string(_collider.TypeName()) + " on \"" + (o ? o->Name() : std::string()) + "\": " + what +
             "; the shape is left out");
}

template <class Shape>
void ShapeBuilder::AddFixture(const Shape& shape) {
  b2FixtureDef def;
  def.shape = &shape;
  // Box2D's fixtures weigh nothing: it would walk the masses of every shape
  // on the body for each shape added or removed (a clump's worth each). The
  // world lends them their collider's density while it computes the body's
  // mass, once per change of its shapes.
  def.density = 0;
  def.friction = std::max(0.0f, _collider.friction);
  def.restitution = std::max(0.0f, _collider.restitution);
  def.isSensor = _collider.isTrigger;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&_record);
  // The world's contact filter replaces Box2D's own, which alone reads the
  // filter data: the category is the layer (see PhysicsWorld::ShouldCollide).
  def.filter.categoryBits = static_cast<uint16>(_record.layer);
  // The handles are the Box2D objects themselves, seen opaquely.
  b2Fixture* fixture = reinterpret_cast<b2Body*>(_body)->CreateFixture(&def);
  _record.fixtures.push_back(reinterpret_cast<FixtureHandle*>(fixture));
}

void ShapeBuilder::AddBox(Vec2 centre, Vec2 size) {
  Vec2 h{size.x / 2, size.y / 2};
  Vec2 corners[4] = {ToBody(centre + Vec2{-h.x, -h.y}), ToBody(centre + Vec2{h.x, -h.y}),
                     ToBody(centre + Vec2{h.x, h.y}), ToBody(centre + Vec2{-h.x, h.y})};
  if (!(std::fabs(size.x * _frame.scale.x) >= MIN_EDGE && std::fabs(size.y * _frame.scale.y) >= MIN_EDGE)) {
    Fail("box too small");
    return;
  }
  AddConvex(corners, 4);
}

void ShapeBuilder::AddCircle(Vec2 centre, float radius) {
  float r = radius * std::max(std::fabs(_frame.scale.x), std::fabs(_frame.scale.y));
  if (!(r >= MIN_EDGE / 2) || !std::isfinite(r)) {
    Fail("circle radius too small");
    return;
  }
  b2CircleShape shape;
  Vec2 c = ToBody(centre);
  shape.m_p.Set(c.x, c.y);
  shape.m_radius = r;
  AddFixture(shape);
}

void ShapeBuilder::AddPolygon(const std::vector<Vec2>& points) {
  std::vector<Vec2> p;
  p.reserve(points.size());
  for (Vec2 v : points) {
    Vec2 b = ToBody(v);
    if (!std::isfinite(b.x) || !std::isfinite(b.y)) {
      Fail("polygon point is not a number");
      return;
    }
    if (!p.empty() && (b - p.back()).Length() < MIN_EDGE) continue;
    p.push_back(b);
  }
  while (p.size() > 1 && (p.front() - p.back()).Length() < MIN_EDGE) p.pop_back();
  if (p.size() < 3 || std::fabs(SignedArea(p)) < MIN_EDGE * MIN_EDGE) {
    Fail("polygon needs at least three distinct corners around a non-zero area");
    return;
  }
  if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
  if (p.size() <= static_cast<size_t>(b2_maxPolygonVertices) && IsConvex(p)) {
    AddConvex(p.data(), static_cast<int>(p.size()));
    return;
  }
  // Ear clipping: the polygon is counter-clockwise now, so an ear is a convex
  // corner whose triangle holds no other corner.
  std::vector<Vec2> tri(3);
  size_t guard = p.size() * p.size();
  while (p.size() > 3 && guard-- > 0) {
    size_t n = p.size();
    bool clipped = false;
    for (size_t i = 0; i < n && !clipped; ++i) {
      Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
      if (Cross(a, b, c) <= 0) continue;
      bool empty = true;
      for (size_t k = 0; k < n && empty; ++k) {
        if (k == i || k == (i + n - 1) % n || k == (i + 1) % n) continue;
        if (InTriangle(p[k], a, b, c)) empty = false;
      }
      if (!empty) continue;
      Vec2 t[3] = {a, b, c};
      if (std::fabs(Cross(a, b, c)) >= MIN_EDGE * MIN_EDGE && !Collapses(t, 3)) AddConvex(t, 3);
      p.erase(p.begin() + static_cast<long>(i));
      clipped = true;
    }
    if (!clipped) {
      Fail("polygon crosses itself");
      return;
    }
  }
  if (p.size() == 3 && std::fabs(Cross(p[0], p[1], p[2])) >= MIN_EDGE * MIN_EDGE && !Collapses(p.data(), 3))
    AddConvex(p.data(), 3);
}

void ShapeBuilder::AddConvex(const Vec2* pts, int count) {
  if (Collapses(pts, count)) {
    Fail("shape too thin for the solver");
    return;
  }
  b2Vec2 v[b2_maxPolygonVertices];
  for (int i = 0; i < count; ++i) v[i].Set(pts[i].x, pts[i].y);
  b2PolygonShape shape;
  shape.Set(v, count);
  AddFixture(shape);
}

}  // namespace platform
