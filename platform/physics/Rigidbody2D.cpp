/*
 * Keeps a body's velocity and angle usable whether it has its own Box2D body, rides on a carrier
 * or has not been built. Motion calls first flush the world's pending builds, then use the own
 * body, the carrier or a stored pending velocity, in that order. Enabling, disabling and
 * re-parenting only mark work for the world, which does the building later.
 */
#include "platform/physics/Rigidbody2D.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

ZK_COMPONENT(Rigidbody2D, "Rigidbody2D");

void FieldTraits<BodyType>::Load(const Json& j, BodyType& out, FieldContext& ctx) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s == "dynamic") out = BodyType::Dynamic;
    else if (s == "kinematic") out = BodyType::Kinematic;
    else if (s == "static") out = BodyType::Static;
    else ctx.Fail("expected \"dynamic\", \"kinematic\" or \"static\"");
    return;
  }
  // An integer is taken as the enum's own value, so reordering BodyType changes what stored
  // numbers mean.
  if (!j.is_number_integer() || j.get<int>() < 0 || j.get<int>() > 2) ctx.Fail("expected \"dynamic\", \"kinematic\" or \"static\"");
  out = static_cast<BodyType>(j.get<int>());
}

void Rigidbody2D::Describe(TypeBuilder<Rigidbody2D>& t) {
  t.Field("bodyType", &Rigidbody2D::bodyType);
  t.Field("mass", &Rigidbody2D::mass);
  t.Field("gravityScale", &Rigidbody2D::gravityScale);
  t.Field("linearDamping", &Rigidbody2D::linearDamping);
  t.Field("angularDamping", &Rigidbody2D::angularDamping);
}

Rigidbody2D::~Rigidbody2D() {
  // The world may already be gone, and a body that was never built has nothing to take out.
  if (PhysicsWorld* w = PhysicsWorld::Current(); w && _body) w->Remove(this);
}

Vec2 Rigidbody2D::Velocity() const {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w) return _pendingVelocity;
  w->Flush();
  // A carried body reports its carrier's linear velocity.
  const Rigidbody2D* owner = _body ? this : _carrier.Get();
  if (!owner || !owner->_body) return _pendingVelocity;
  return w->VelocityOf(*owner);
}

// While carried, the new velocity is dropped: the carrier's motion is not changed from here.
void Rigidbody2D::SetVelocity(Vec2 velocity) {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (w) w->Flush();
  if (_body) {
    if (w) w->SetVelocityOf(*this, velocity);
  } else if (!_carrier.Get()) {
    _pendingVelocity = velocity;
  }
}

float Rigidbody2D::AngleDegrees() const {
  const Object* o = GetObject();
  return o ? AngleOn(*o) : _angle;
}

float Rigidbody2D::AngleOn(const Object& o) const {
  // The kept angle holds only while the object has no parent and its transform stamp is the one
  // recorded when the angle was set; otherwise the angle comes from the object's rotation.
  if (_angleValid && !o.Parent() && o.TransformStamp() == _angleStamp) return _angle;
  return o.ZAngle();
}

// Under a parent, angles are compared modulo 360: with the object at 10, setting 370 leaves a
// remainder of 0 and changes nothing.
void Rigidbody2D::SetAngleDegrees(float degrees) {
  Object* o = _self;
  if (!o) {
    o = GetObject();
    if (!o) return;
    _self = o;  // a component never changes objects
  }
  if (!o->Parent()) {
    // Kept exactly, so repeated small turns add up without drift.
    const uint32_t stamp = o->TransformStamp();
    _poseKnown = false;
    o->SetLocalRotation(Quat::Euler(0, 0, degrees));
    _angle = degrees;
    _angleStamp = o->TransformStamp();
    _angleValid = true;
    // An equal stamp means the rotation did not change to the bit, so the world must be told
    // directly.
    if (_angleStamp == stamp && _body)
      if (PhysicsWorld* w = PhysicsWorld::Current()) w->FlagTurned(this);
    return;
  }
  // Unchanged angles are common (carried parts re-writing their angle) and
  // must not move the shape relative to its carrier.
  if (std::fabs(std::remainder(degrees - o->ZAngle(), 360.0f)) < 1e-4f) return;
  o->SetRotation(Quat::Euler(0, 0, degrees));
  _angleValid = false;
}

Vec2 Rigidbody2D::Position() const { return GetObject() ? GetObject()->Position().XY() : Vec2{}; }

bool Rigidbody2D::IsCarried() const {
  const Rigidbody2D* c = Carrier();
  return c && c != this;
}

Rigidbody2D* Rigidbody2D::Carrier() const {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Flush();
  if (_body) return const_cast<Rigidbody2D*>(this);
  return _carrier.Get();
}

void Rigidbody2D::Refresh() {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w || !IsActiveAndEnabled()) return;
  // Read before Remove, while the body still exists; afterwards it is stored as the pending
  // velocity so the motion outlives the rebuild.
  Vec2 v = Velocity();
  w->Remove(this, true);
  _pendingVelocity = v;
  w->MarkSubtreeDirty(GetObject());
}

void Rigidbody2D::OnEnabled() {
  // Descendants are marked too, because this body may now carry them.
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->MarkSubtreeDirty(GetObject());
}

void Rigidbody2D::OnDisabled() {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w) return;
  w->Remove(this);
  // A dying object's subtree dies with it: nothing in it is built again.
  if (!GetObject()->Dying()) w->MarkSubtreeDirty(GetObject());
}

void Rigidbody2D::OnParentChanged() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->MarkDirty(this);
}

}  // namespace platform
