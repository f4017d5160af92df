/*
 * Registers a box collider's fields and hands them to the shape builder as one box.
 */
#include "platform/physics/CollisionBox.h"

#include "platform/physics/ShapeBuilder.h"

namespace platform {

ZK_COMPONENT(CollisionBox, "CollisionBox");

void CollisionBox::Describe(TypeBuilder<CollisionBox>& t) {
  DescribeCommon(t);
  t.Field("size", &CollisionBox::size);
  t.Field("offset", &CollisionBox::offset);
}

// Fields are read here, so later changes wait for a rebuild, such as Refresh().
void CollisionBox::BuildShapes(ShapeBuilder& builder) const { builder.AddBox(offset, size); }

}  // namespace platform
