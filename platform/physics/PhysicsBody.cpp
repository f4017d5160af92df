/*
 * Holds a body's designer fields and passes motion calls to the current PhysicsWorld, which keeps
 * the state in its own record. The enable and re-parent hooks only mark bodies and colliders
 * dirty; FlushPending builds them later, when TopBody decides which ancestor, if any, carries
 * them. With no current world, calls fall back to the object's own pose, to zero, or to doing
 * nothing.
 */
#include "platform/physics/PhysicsBody.h"

#include "platform/core/Object.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

ZK_COMPONENT(PhysicsBody, "PhysicsBody");

void FieldTraits<BodyType>::Load(const Json& j, BodyType& out, FieldContext& ctx) {
  LoadEnum(j, out, ctx, {{"dynamic", BodyType::Dynamic}, {"kinematic", BodyType::Kinematic}, {"static", BodyType::Static}}, true);
}

void PhysicsBody::Describe(TypeBuilder<PhysicsBody>& t) {
  t.Field("bodyType", &PhysicsBody::bodyType);
  t.Field("mass", &PhysicsBody::mass);
  t.Field("gravityScale", &PhysicsBody::gravityScale);
  t.Field("linearDamping", &PhysicsBody::linearDamping);
  t.Field("angularDamping", &PhysicsBody::angularDamping);
}

// The body's state is the world's record (BodyRecord.h); the component
// forwards to it.

PhysicsBody::~PhysicsBody() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Release(*this);
}

Vec2 PhysicsBody::Velocity() const {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->VelocityOf(*this) : Vec2{};
}

void PhysicsBody::SetVelocity(Vec2 velocity) {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetVelocityOf(*this, velocity);
}

float PhysicsBody::AngleDegrees() const {
  if (PhysicsWorld* w = PhysicsWorld::Current()) return w->AngleOf(*this);
  const Object* o = GetObject();
  return o ? o->ZAngle() : 0;
}

void PhysicsBody::SetAngleDegrees(float degrees) {
  // Without a world the object is turned directly, which replaces its whole rotation, x and y
  // included.
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetAngleOf(*this, degrees);
  else if (Object* o = GetObject()) o->SetRotation(Quat::Euler(0, 0, degrees));
}

Vec2 PhysicsBody::Position() const { return GetObject() ? GetObject()->Position().XY() : Vec2{}; }

bool PhysicsBody::IsCarried() const {
  const PhysicsBody* c = Carrier();
  // A free body is its own carrier and an inactive one has none, so neither counts as carried.
  return c && c != this;
}

PhysicsBody* PhysicsBody::Carrier() const {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->CarrierOf(*this) : nullptr;
}

void PhysicsBody::Refresh() {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (w && IsActive()) w->Rebuild(*this);
}

void PhysicsBody::OnEnabled() {
  // Marks the whole subtree, since bodies and colliders below may now ride on this one.
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->MarkSubtreeDirty(GetObject());
}

void PhysicsBody::OnDisabled() {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w) return;
  // Takes the body down without waiting for a flush; the marking below then lets whatever it
  // carried find another carrier or become free.
  w->Remove(this);
  // A dying object's subtree dies with it: nothing in it is built again.
  if (!GetObject()->Dying()) w->MarkSubtreeDirty(GetObject());
}

void PhysicsBody::OnParentChanged() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->MarkDirty(this);
}

}  // namespace platform
