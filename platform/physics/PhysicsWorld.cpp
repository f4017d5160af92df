// The world itself: making and tearing down, the records of the bodies, the
// bodies' motion as the components ask for it, and the step. The other jobs
// are in PhysicsBuild.cpp, PhysicsSync.cpp, PhysicsContacts.cpp and
// PhysicsQueries.cpp (see PhysicsWorld.h).
#include "platform/physics/PhysicsWorld.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsInternal.h"

namespace platform {

using namespace physics_detail;

namespace {
PhysicsWorld* g_world = nullptr;
}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : _engine(engine), _settings(PhysicsSettings::Load()) {
  _b2 = std::make_unique<Box2D>(*this, _settings.Gravity());
  _pairs.Reserve(1024);
  _reports.reserve(256);
  g_world = this;
}

PhysicsWorld::~PhysicsWorld() {
  // Objects still watched (an engine torn down without its objects) forget us.
  for (const auto& w : _watches)
    if (w->object) w->object->SetWatcher(nullptr);
  // Bodies and colliders that outlive the world (torn down without their
  // objects) forget their records.
  _bodyRecords.ForEach([](BodyRecord& r) {
    if (r.component) r.component->_record = -1;
  });
  _colliderRecords.ForEach([](ColliderRecord& r) {
    if (r.component) r.component->_record = -1;
  });
  if (g_world == this) g_world = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return g_world; }

int PhysicsWorld::BodyCount() const { return _b2->world.GetBodyCount(); }

bool PhysicsWorld::StartAfresh() {
  if (_b2->world.GetBodyCount() != 0 || _bodyRecords.Live() != 0 || !_bodies.empty() || !_colliders.empty())
    return false;
  _b2 = std::make_unique<Box2D>(*this, _settings.Gravity());
  // Records are handed out from the first again, as in a new world.
  _bodyRecords.Restart();
  _pairs = PairTable<PairState>();
  _pairs.Reserve(1024);
  _lingering.clear();
  _reports.clear();
  _dirtyBodies.clear();
  _dirtyColliders.clear();
  _massDirty.clear();
  // Collider ids start from 1 again: a collider kept (disabled) through the
  // new start takes a new one when it is next built, so that it shares none
  // with the new colliders.
  _nextColliderId = 1;
  _colliderRecords.ForEach([](ColliderRecord& r) { r.id = 0; });
  return true;
}

// ---- The records -------------------------------------------------------------

template <class C, class R>
R& PhysicsWorld::RecordIn(RecordPool<R>& pool, C& component) {
  if (component._record >= 0) return pool[component._record];
  component._record = pool.Make();
  R& r = pool[component._record];
  r.component = &component;
  r.object = component.GetObject();
  return r;
}

template <class C, class R>
void PhysicsWorld::FreeRecord(RecordPool<R>& pool, C& component) {
  pool.Free(component._record);
  component._record = -1;
}

BodyRecord& PhysicsWorld::RecordOf(PhysicsBody& rb) { return RecordIn(_bodyRecords, rb); }

void PhysicsWorld::Release(PhysicsBody& rb) {
  BodyRecord* r = FindRecord(rb);
  if (!r) return;
  if (r->body) Remove(&rb);
  FreeRecord(_bodyRecords, rb);
}

ColliderRecord& PhysicsWorld::RecordOf(Collider& c) { return RecordIn(_colliderRecords, c); }

void PhysicsWorld::Release(Collider& c) {
  ColliderRecord* r = FindRecord(c);
  if (!r) return;
  if (r->index >= 0) Remove(&c);
  FreeRecord(_colliderRecords, c);
}

// ---- The bodies' motion ------------------------------------------------------

Vec2 PhysicsWorld::VelocityOf(const PhysicsBody& rb) {
  Flush();
  const BodyRecord* r = FindRecord(rb);
  if (!r) return {};
  const BodyRecord* owner = r->body ? r : nullptr;
  if (!owner) {
    PhysicsBody* carrier = r->carrier.Get();
    owner = carrier ? FindRecord(*carrier) : nullptr;
  }
  if (!owner || !owner->body) return r->pendingVelocity;
  const b2Vec2& v = B2(owner->body)->GetLinearVelocity();
  return {v.x, v.y};
}

void PhysicsWorld::SetVelocityOf(PhysicsBody& rb, Vec2 velocity) {
  Flush();
  BodyRecord& r = RecordOf(rb);
  if (r.body) {
    b2Body* body = B2(r.body);
    if (body->GetType() != b2_staticBody) body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
  } else if (!r.carrier.Get()) {
    r.pendingVelocity = velocity;
  }
}

PhysicsBody* PhysicsWorld::CarrierOf(const PhysicsBody& rb) {
  Flush();
  const BodyRecord* r = FindRecord(rb);
  if (!r) return nullptr;
  if (r->body) return r->component;
  return r->carrier.Get();
}

PhysicsBody* PhysicsWorld::HostOf(const Collider& c) {
  Flush();
  const ColliderRecord* r = FindRecord(c);
  return r ? r->host : nullptr;
}

void PhysicsWorld::Rebuild(PhysicsBody& rb) {
  Vec2 v = VelocityOf(rb);
  Remove(&rb, true);
  RecordOf(rb).pendingVelocity = v;
  MarkSubtreeDirty(rb.GetObject());
}

float PhysicsWorld::AngleOf(const PhysicsBody& rb) {
  const Object* o = rb.GetObject();
  const BodyRecord* r = FindRecord(rb);
  if (!r) return o ? o->ZAngle() : 0;
  return o ? r->AngleOn(*o) : r->angle;
}

void PhysicsWorld::SetAngleOf(PhysicsBody& rb, float degrees) {
  // Game code turns bodies every step: the record is looked up in place.
  BodyRecord& r = rb._record >= 0 ? Rec(rb) : RecordOf(rb);
  Object* o = r.object;
  if (!o) {
    o = rb.GetObject();
    if (!o) return;
    r.object = o;  // a component never changes objects
  }
  if (!o->Parent()) {
    // Kept exactly, so repeated small turns add up without drift.
    const uint32_t stamp = o->TransformStamp();
    r.OnTurned();
    o->SetLocalRotation(Quat::Euler(0, 0, degrees));
    r.angle = degrees;
    r.angleStamp = o->TransformStamp();
    r.angleValid = true;
    // The rotation stayed the same to the bit, so the object told nobody.
    if (r.angleStamp == stamp && r.body && r.TakeUnheardTurn() && r.index >= 0) SetBit(_movedBodies, r.index);
    return;
  }
  // Unchanged angles are common (carried parts re-writing their angle) and
  // must not move the shape relative to its carrier.
  if (std::fabs(std::remainder(degrees - o->ZAngle(), 360.0f)) < 1e-4f) return;
  o->SetRotation(Quat::Euler(0, 0, degrees));
  r.angleValid = false;
}

// ---- The step ----------------------------------------------------------------

void PhysicsWorld::PhysicsStep(float dt) {
  Sync();
  _sweep.swap(_lingering);
  _b2->world.Step(dt, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
  EndRebuiltPairs();
  WriteBack();
  Deliver();
}

void PhysicsWorld::Sync() {
  Flush();
  PushTransforms();
}

namespace {
std::unique_ptr<Facility> MakePhysicsWorld(Engine& engine) { return std::make_unique<PhysicsWorld>(engine); }
}  // namespace

ZK_FACILITY(200, MakePhysicsWorld);

}  // namespace platform
