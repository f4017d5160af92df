/*
 * Registers the box's fields by name and, whenever the physics world rebuilds the collider, hands
 * the builder its box before scale.
 */
#include "platform/physics/BoxCollider2D.h"

#include "platform/physics/ShapeBuilder.h"

namespace platform {

ZK_COMPONENT(BoxCollider2D, "BoxCollider2D");

void BoxCollider2D::Describe(TypeBuilder<BoxCollider2D>& t) {
  DescribeCommon(t);
  t.Field("size", &BoxCollider2D::size);
  t.Field("offset", &BoxCollider2D::offset);
}

void BoxCollider2D::BuildShapes(ShapeBuilder& builder) const { builder.AddBox(offset, size); }

}  // namespace platform
