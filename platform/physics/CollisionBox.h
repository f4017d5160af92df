#pragma once
// A box collider: `size` (world units before the object's scale), centred
// at `offset` in the object's local frame.

#include "platform/physics/Collider.h"

namespace platform {

class CollisionBox : public Collider {
 public:
  Vec2 size{1, 1};
  Vec2 offset;

  static void Describe(TypeBuilder<CollisionBox>& t);

 protected:
  void BuildShapes(ShapeBuilder& builder) const override;
};

}  // namespace platform
