/*
 * Registers the circle's fields by name and, whenever the physics world rebuilds the collider,
 * hands the builder its centre and radius before scale.
 */
#include "platform/physics/CircleCollider2D.h"

#include "platform/physics/ShapeBuilder.h"

namespace platform {

ZK_COMPONENT(CircleCollider2D, "CircleCollider2D");

void CircleCollider2D::Describe(TypeBuilder<CircleCollider2D>& t) {
  DescribeCommon(t);
  t.Field("radius", &CircleCollider2D::radius);
  t.Field("offset", &CircleCollider2D::offset);
}

void CircleCollider2D::BuildShapes(ShapeBuilder& builder) const { builder.AddCircle(offset, radius); }

}  // namespace platform
