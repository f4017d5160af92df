// Contacts: Box2D's filter and listener, the touching pairs of colliders
// (which survive a rebuild on the same body), and the delivery of the
// reports gathered in the step to the colliders' objects, after it.
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsInternal.h"

namespace platform {

using namespace physics_detail;

namespace {
uint64_t PairKey(uint32_t a, uint32_t b) {
  return a < b ? (static_cast<uint64_t>(a) << 32 | b) : (static_cast<uint64_t>(b) << 32 | a);
}
}  // namespace

// Each fixture keeps its collider's layer as its category (see ShapeBuilder),
// so the filter reads the two fixtures Box2D has at hand, not the colliders.
bool PhysicsWorld::Box2D::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  return a->GetUserData().pointer && b->GetUserData().pointer &&
         physics._settings.Collide(a->GetFilterData().categoryBits, b->GetFilterData().categoryBits);
}

void PhysicsWorld::Box2D::BeginContact(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  const ColliderRecord* a = OwnerOf(fa);
  const ColliderRecord* b = OwnerOf(fb);
  if (!a || !b) return;
  PairState& pair = physics._pairs.At(PairKey(a->id, b->id));
  if (pair.touching++ > 0) return;
  if (pair.lingering) {
    pair.lingering = false;
    return;
  }
  Report& r = physics._reports.emplace_back();
  r.a = a->component;
  r.b = b->component;
  r.trigger = fa->IsSensor() || fb->IsSensor();
  if (r.trigger) return;
  b2WorldManifold wm;
  contact->GetWorldManifold(&wm);
  r.pointCount = std::min(contact->GetManifold()->pointCount, 2);
  for (int i = 0; i < r.pointCount; ++i) r.points[i] = {wm.points[i].x, wm.points[i].y};
  if (r.pointCount == 0) {
    // A touching manifold always has a point; keep the promise regardless.
    b2Vec2 m = 0.5f * (fa->GetBody()->GetPosition() + fb->GetBody()->GetPosition());
    r.points[0] = {m.x, m.y};
    r.pointCount = 1;
  }
}

void PhysicsWorld::Box2D::EndContact(b2Contact* contact) {
  const ColliderRecord* a = OwnerOf(contact->GetFixtureA());
  const ColliderRecord* b = OwnerOf(contact->GetFixtureB());
  if (!a || !b) return;
  uint64_t key = PairKey(a->id, b->id);
  PairState* pair = physics._pairs.Find(key);
  if (!pair || --pair->touching > 0) return;
  if (a->lingerOnEnd || b->lingerOnEnd) {
    pair->lingering = true;
    physics._lingering.push_back(key);
  } else {
    physics._pairs.Erase(key);
  }
}

void PhysicsWorld::EndRebuiltPairs() {
  // Pairs a rebuild ended that did not begin again in this step are over.
  for (uint64_t key : _sweep) {
    if (const PairState* pair = _pairs.Find(key); pair && pair->lingering && pair->touching == 0) _pairs.Erase(key);
  }
  _sweep.clear();
}

void PhysicsWorld::Deliver() {
  // Handlers may rebuild bodies (which can end contacts) but cannot begin
  // new ones: beginnings happen only inside the world step.
  for (size_t i = 0; i < _reports.size(); ++i) {
    Report r = _reports[i];
    if (Collider* a = r.a.Get(); a && r.b.Get()) DeliverOne(a, r.b.Get(), r);
    if (Collider* b = r.b.Get(); b && r.a.Get()) DeliverOne(b, r.a.Get(), r);
  }
  _reports.clear();
}

void PhysicsWorld::DeliverOne(Collider* self, Collider* other, const Report& r) {
  if (!self->IsActive()) return;
  Object* o = self->GetObject();
  const auto& comps = o->Components();
  if (r.trigger) {
    TriggerContact t{self, other, other->GetObject()};
    for (size_t k = 0; k < comps.size(); ++k) {
      Component* c = comps[k].get();
      if (c->IsActive()) _engine.Guard(c, "OnTriggerBegin", [&] { c->DispatchTrigger(t); });
    }
  } else {
    Contact ct{self, other, other->GetObject(), r.points, r.pointCount};
    for (size_t k = 0; k < comps.size(); ++k) {
      Component* c = comps[k].get();
      if (c->IsActive()) _engine.Guard(c, "OnContactBegin", [&] { c->DispatchContact(ct); });
    }
  }
}

}  // namespace platform
