#pragma once
// Turns a collider's shapes, given in its object's local frame, into fixtures
// on the body that carries it: each point is scaled by the object's scale,
// then turned and moved into the body's frame. Degenerate shapes (too small
// for the solver) are left out with an error naming the object.

#include <vector>

#include "platform/core/Math.h"

namespace platform {

struct BodyHandle;
class Collider;
struct ColliderRecord;

class ShapeBuilder {
 public:
  /// Where the collider's local frame sits in the body's frame.
  struct Frame {
    Vec2 offset;
    float angle = 0;  // radians
    Vec2 scale{1, 1};
  };

  /// The fixtures go into `record.fixtures` and point at `record`; each
  /// keeps the record's (clamped) layer in its filter data for the world's
  /// contact filter.
  ShapeBuilder(BodyHandle* body, const Collider& collider, ColliderRecord& record, const Frame& frame);

  void AddBox(Vec2 centre, Vec2 size);
  void AddCircle(Vec2 centre, float radius);
  /// A simple polygon of either winding; split into convex parts as needed.
  void AddPolygon(const std::vector<Vec2>& points);

 private:
  Vec2 ToBody(Vec2 local) const;
  void AddConvex(const Vec2* bodyPoints, int count);
  template <class Shape>
  void AddFixture(const Shape& shape);
  void Fail(const char* what) const;

  BodyHandle* _body;
  const Collider& _collider;
  ColliderRecord& _record;
  Frame _frame;
};

}  // namespace platform
