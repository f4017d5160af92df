#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsWorld.h"

namespace platform {

Collider::~Collider() {
  if (PhysicsWorld* w = PhysicsWorld::Current(); w && _index >= 0) w->Remove(this);
}

PhysicsBody* Collider::AttachedBody() const {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Flush();
  return _host;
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
