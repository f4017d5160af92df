#pragma once
// A 2D rigid body. Rotation is driven by the game: the body never turns by
// itself (fixed rotation in the solver); AngleDegrees/SetAngleDegrees read and
// write the object's rotation about z, which the physics step pushes into the
// body. Gravity acts only through gravityScale (default 0, so bodies float).
//
// Carrying: a body whose object has an ancestor with an active body is
// carried by the top-most such ancestor. Its colliders ride on that body, it
// has no motion of its own (Velocity reads the carrier's, SetVelocity is
// ignored) and the parts of one carried group never collide with each other.
// Detaching it to the top of the hierarchy makes it a free body again at its
// world pose, at rest until game code sets a velocity.
//
// Box2D meets kinematic and static bodies only with dynamic ones (triggers
// too), so bodies that must detect each other, like lethal trash checking
// its spawn area against another, are dynamic; a large mass keeps them put.
//
// Designer fields are read when the body is (re)built: on enable, on
// re-parenting, or on Refresh().

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

struct BodyHandle;  // a Box2D body, opaque outside the physics sources
class Collider;
class Object;
class PhysicsWorld;

enum class BodyType { Dynamic = 0, Kinematic = 1, Static = 2 };

/// "bodyType" reads "dynamic", "kinematic" or "static" (or 0, 1, 2).
template <>
struct FieldTraits<BodyType> {
  static void Load(const Json& j, BodyType& out, FieldContext& ctx);
  static void Copy(const BodyType& s, BodyType& d, const CloneContext&) { d = s; }
};

class PhysicsBody : public Component {
  // Everything the physics keeps for this body (its Box2D body, carrying,
  // sync flags and stamps) is the world's record; the component holds the
  // designer fields and the record's number.
  friend class PhysicsWorld;
  int _record = -1;

 public:
  BodyType bodyType = BodyType::Dynamic;
  /// Kilograms; 0 means computed from the colliders' densities. A large mass
  /// makes a heavy body that light bodies barely deflect.
  float mass = 0;
  float gravityScale = 0;
  float linearDamping = 0;
  float angularDamping = 0;

  ~PhysicsBody() override;
  static void Describe(TypeBuilder<PhysicsBody>& t);

  // Reads and writes of the motion see the body as built: each of them
  // carries out the world's pending builds first (a flush point, see
  // PhysicsWorld.h), so a body enabled or re-parented in this frame reads as
  // carried or free already. They are not plain reads: where a flush point
  // is called decides the order in which Box2D meets new bodies and shapes,
  // so adding, moving or removing a call (even a display reading the ship's
  // velocity) can change how a seeded game plays.

  /// Linear velocity in world units per second (the carrier's when carried).
  /// A flush point.
  Vec2 Velocity() const;
  /// Sets the linear velocity; ignored while carried. Set before the body is
  /// built (inactive object), it applies when the body is built. A flush point.
  void SetVelocity(Vec2 velocity);
  /// The object's world rotation about z, in degrees.
  float AngleDegrees() const;
  /// Turns the object (world rotation about z); the body follows.
  void SetAngleDegrees(float degrees);
  /// World position of the object in 2D.
  Vec2 Position() const;
  /// True while an ancestor's body carries this one. A flush point.
  bool IsCarried() const;
  /// The body that moves this one: itself when free, the carrier when
  /// carried, nullptr while inactive. A flush point.
  PhysicsBody* Carrier() const;
  /// Rebuilds the body and its colliders after designer fields changed. A
  /// flush point.
  void Refresh();

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnParentChanged() override;
};

}  // namespace platform
