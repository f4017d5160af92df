#pragma once
// Base of the 2D colliders. A collider is on its object's layer; the
// collision matrix of the physics settings says which layers meet. Its shape
// rides on the top-most active body among its object and its ancestors, or,
// with no body at all, on a static body of its own that follows the object.
//
// Contacts and trigger overlaps are delivered to the components of the
// collider's own object (never to the carrier's): OnContactBegin with world
// contact points for solid pairs, OnTriggerBegin when either side is a
// trigger. A touching pair begins once per body: when carrying moves a shape
// onto another body, or off it, while it touches, the pair begins again.
//
// Designer fields are read when the shape is (re)built: on enable, on
// re-parenting, on a change of the object's scale or of its pose relative to
// the carrier, or on Refresh().

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

class PhysicsWorld;
class PhysicsBody;
class ShapeBuilder;

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger = false;
  /// Kilograms per square world unit; feeds the body's mass when its mass is 0.
  float density = 1;
  float friction = 0.4f;
  float restitution = 0;

  /// Registers the fields every collider has; called by the subclasses.
  template <class C>
  static void DescribeCommon(TypeBuilder<C>& t) {
    t.Field("isTrigger", static_cast<bool C::*>(&Collider::isTrigger));
    t.Field("density", static_cast<float C::*>(&Collider::density));
    t.Field("friction", static_cast<float C::*>(&Collider::friction));
    t.Field("restitution", static_cast<float C::*>(&Collider::restitution));
  }

  /// The body carrying this collider's shape, or nullptr (static or inactive).
  /// A flush point (see PhysicsWorld.h): it carries out the world's pending
  /// builds first, which can change how a seeded game plays.
  PhysicsBody* AttachedBody() const;
  /// Rebuilds the shape after designer fields changed.
  void Refresh();

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnParentChanged() override;
  /// Adds this collider's shapes in its object's local frame (before scale).
  virtual void BuildShapes(ShapeBuilder& builder) const = 0;

 private:
  // Everything the physics keeps for this collider (its fixtures, the body
  // they ride on, what they were built with) is the world's record
  // (ColliderRecord.h); the component holds the designer fields and the
  // record's number.
  friend class PhysicsWorld;
  int _record = -1;
};

}  // namespace platform
