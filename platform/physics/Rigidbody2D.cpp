/*
 * Forwards a body component's calls to the current PhysicsWorld. Without a world, velocity reads
 * as zero and writes to it are dropped, while the angle is read from and written to the object
 * itself. Enabling and re-parenting only mark work for the world, whereas disabling removes the
 * body at once.
 */
#include "platform/physics/Rigidbody2D.h"

#include "platform/core/Object.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

ZK_COMPONENT(Rigidbody2D, "Rigidbody2D");

void FieldTraits<BodyType>::Load(const Json& j, BodyType& out, FieldContext& ctx) {
  LoadEnum(j, out, ctx, {{"dynamic", BodyType::Dynamic}, {"kinematic", BodyType::Kinematic}, {"static", BodyType::Static}}, true);
}

void Rigidbody2D::Describe(TypeBuilder<Rigidbody2D>& t) {
  t.Field("bodyType", &Rigidbody2D::bodyType);
  t.Field("mass", &Rigidbody2D::mass);
  t.Field("gravityScale", &Rigidbody2D::gravityScale);
  t.Field("linearDamping", &Rigidbody2D::linearDamping);
  t.Field("angularDamping", &Rigidbody2D::angularDamping);
}

// The body's state is the world's record (BodyRecord.h); the component
// forwards to it.

Rigidbody2D::~Rigidbody2D() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Release(*this);
}

Vec2 Rigidbody2D::Velocity() const {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->VelocityOf(*this) : Vec2{};
}

void Rigidbody2D::SetVelocity(Vec2 velocity) {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetVelocityOf(*this, velocity);
}

float Rigidbody2D::AngleDegrees() const {
  if (PhysicsWorld* w = PhysicsWorld::Current()) return w->AngleOf(*this);
  const Object* o = GetObject();
  return o ? o->ZAngle() : 0;
}

void Rigidbody2D::SetAngleDegrees(float degrees) {
  // Without a world the whole rotation is replaced by one about z.
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetAngleOf(*this, degrees);
  else if (Object* o = GetObject()) o->SetRotation(Quat::Euler(0, 0, degrees));
}

Vec2 Rigidbody2D::Position() const { return GetObject() ? GetObject()->Position().XY() : Vec2{}; }

bool Rigidbody2D::IsCarried() const {
  // Carrier() gives this body itself when free and null when inactive, so both have to be ruled
  // out.
  const Rigidbody2D* c = Carrier();
  return c && c != this;
}

Rigidbody2D* Rigidbody2D::Carrier() const {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->CarrierOf(*this) : nullptr;
}

void Rigidbody2D::Refresh() {
  PhysicsWorld* w = PhysicsWorld::Current();
  // An inactive body is skipped, as enabling it marks it for building anyway.
  if (w && IsActiveAndEnabled()) w->Rebuild(*this);
}

void Rigidbody2D::OnEnabled() {
  // The whole subtree is marked because bodies below may now be carried by this one, and their
  // colliders move with them.
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->MarkSubtreeDirty(GetObject());
}

void Rigidbody2D::OnDisabled() {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w) return;
  // Removal also happens for a dying object; only the marking is skipped then.
  w->Remove(this);
  // A dying object's subtree dies with it: nothing in it is built again.
  if (!GetObject()->Dying()) w->MarkSubtreeDirty(GetObject());
}

void Rigidbody2D::OnParentChanged() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->MarkDirty(this);
}

}  // namespace platform
