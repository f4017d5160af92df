/*
 * Registers a polygon collider's corner list and forwards it to the shape builder.
 */
#include "platform/physics/CollisionPolygon.h"

#include "platform/physics/ShapeBuilder.h"

namespace platform {

ZK_COMPONENT(CollisionPolygon, "CollisionPolygon");

void CollisionPolygon::Describe(TypeBuilder<CollisionPolygon>& t) {
  DescribeCommon(t);
  t.Field("points", &CollisionPolygon::points);
}

// Corners go over as given; any split into triangles is left to the builder.
void CollisionPolygon::BuildShapes(ShapeBuilder& builder) const { builder.AddPolygon(points); }

}  // namespace platform
