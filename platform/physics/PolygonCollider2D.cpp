/*
 * Registers the polygon collider and its corner list as a field, and hands those corners to the
 * shape builder unchanged on each build.
 */
#include "platform/physics/PolygonCollider2D.h"

#include "platform/physics/ShapeBuilder.h"

namespace platform {

ZK_COMPONENT(PolygonCollider2D, "PolygonCollider2D");

void PolygonCollider2D::Describe(TypeBuilder<PolygonCollider2D>& t) {
  DescribeCommon(t);
  t.Field("points", &PolygonCollider2D::points);
}

void PolygonCollider2D::BuildShapes(ShapeBuilder& builder) const { builder.AddPolygon(points); }

}  // namespace platform
