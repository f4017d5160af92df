#pragma once
// A circle collider of `radius`, centred at `offset` in the object's local
// frame. A non-uniform scale uses its larger axis.

#include "platform/physics/Collider.h"

namespace platform {

class CollisionCircle : public Collider {
 public:
  float radius = 0.5f;
  Vec2 offset;

  static void Describe(TypeBuilder<CollisionCircle>& t);

 protected:
  void BuildShapes(ShapeBuilder& builder) const override;
};

}  // namespace platform
