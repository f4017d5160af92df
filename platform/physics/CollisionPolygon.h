#pragma once
// A polygon collider: a simple polygon (convex or not, either winding) given
// by its corners in the object's local frame. Convex polygons of up to 8
// corners become one shape; others are split into triangles.

#include <vector>

#include "platform/physics/Collider.h"

namespace platform {

class CollisionPolygon : public Collider {
 public:
  std::vector<Vec2> points;

  static void Describe(TypeBuilder<CollisionPolygon>& t);

 protected:
  void BuildShapes(ShapeBuilder& builder) const override;
};

}  // namespace platform
