#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsWorld.h"

namespace platform {

// The collider's physics state is the world's record (ColliderRecord.h);
// the component forwards to it.

Collider::~Collider() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Release(*this);
}

PhysicsBody* Collider::AttachedBody() const {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->HostOf(*this) : nullptr;
}

void Collider::Refresh() {
  if (PhysicsWorld* w = PhysicsWorld::Current(); w && IsActive()) w->MarkDirty(this);
}

void Collider::OnEnabled() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->MarkDirty(this);
}

void Collider::OnDisabled() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(this);
}

void Collider::OnParentChanged() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->MarkDirty(this);
}

}  // namespace platform
