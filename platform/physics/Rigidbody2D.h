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

class Rigidbody2D : public Component {
  // What the physics passes and the game's turns read of every body in every
  // step comes first, right after the component's own fields, in about one
  // cache line. (Aligning the class to a line was slower: aligned
  // allocations scatter the components that plain ones place side by side.)
  // A turn by the game reads and writes the first fields alone, so it
  // keeps its own copy of the object (the component's is a line away).
  friend class PhysicsWorld;
  Object* _self = nullptr;           // GetObject(), once a turn has asked for it
  BodyHandle* _body = nullptr;       // own body while free
  float _angle = 0;                  // exact angle last written, see _angleStamp
  uint32_t _angleStamp = 0;          // object stamp for which _angle is valid
  bool _angleValid = false;
  bool _poseKnown = false;           // the body's angle is AngleDegrees() of the object at _poseStamp
  bool _written = false;             // moved by the last write-back, not pushed since
  bool _gameMoves = false;           // the game changed its object before the last push
  bool _freshWrite = false;          // moved by the last write-back and left unflagged
  bool _shapesFollow = false;        // see PhysicsWorld::Watch::CheckShapesFollow
  uint32_t _writeStamp = 0;          // object stamp after the last write-back, see _written
  uint32_t _poseStamp = 0;           // see _poseKnown
  int _index = -1;                   // slot in the world's list of free bodies
  int _shapeLayer = 0;               // layer of the shapes on this object, while they follow it
  Vec2 _shapeScale{1, 1};            // scale the last shape on this object was built with
  bool _dirty = false;
  bool _massDirty = false;

  /// Asks for the fields the physics passes read, ahead of a pass.
  void PrefetchStepFields() const {
    __builtin_prefetch(&_body);
    __builtin_prefetch(&_shapeScale);
  }

  /// AngleDegrees, given the object (the physics passes have it at hand).
  float AngleOn(const Object& object) const;

 public:
  BodyType bodyType = BodyType::Dynamic;
  /// Kilograms; 0 means computed from the colliders' densities. A large mass
  /// makes a heavy body that light bodies barely deflect.
  float mass = 0;
  float gravityScale = 0;
  float linearDamping = 0;
  float angularDamping = 0;

  ~Rigidbody2D() override;
  static void Describe(TypeBuilder<Rigidbody2D>& t);

  /// Linear velocity in world units per second (the carrier's when carried).
  Vec2 Velocity() const;
  /// Sets the linear velocity; ignored while carried. Set before the body is
  /// built (inactive object), it applies when the body is built.
  void SetVelocity(Vec2 velocity);
  /// The object's world rotation about z, in degrees.
  float AngleDegrees() const;
  /// Turns the object (world rotation about z); the body follows.
  void SetAngleDegrees(float degrees);
  /// World position of the object in 2D.
  Vec2 Position() const;
  /// True while an ancestor's body carries this one.
  bool IsCarried() const;
  /// The body that moves this one: itself when free, the carrier when
  /// carried, nullptr while inactive.
  Rigidbody2D* Carrier() const;
  /// Rebuilds the body and its colliders after designer fields changed.
  void Refresh();

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnParentChanged() override;

 private:
  Ref<Rigidbody2D> _carrier;         // set while carried
  std::vector<Collider*> _hosted;    // colliders whose fixtures are on _body
  Vec2 _pendingVelocity;             // applied when _body is built
};

}  // namespace platform
