/*
 * Registers a circle collider's fields and passes its centre and radius to the shape builder.
 */
#include "platform/physics/CollisionCircle.h"

#include "platform/physics/ShapeBuilder.h"

namespace platform {

ZK_COMPONENT(CollisionCircle, "CollisionCircle");

void CollisionCircle::Describe(TypeBuilder<CollisionCircle>& t) {
  // Without this call isTrigger, density, friction and restitution would stay unregistered for
  // circles.
  DescribeCommon(t);
  t.Field("radius", &CollisionCircle::radius);
  t.Field("offset", &CollisionCircle::offset);
}

void CollisionCircle::BuildShapes(ShapeBuilder& builder) const { builder.AddCircle(offset, radius); }

}  // namespace platform
