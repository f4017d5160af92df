// Pending builds and carrying: bodies and shapes marked since the last flush
// point are built (or taken down) here, and each shape finds the body that
// carries it. See PhysicsWorld.h for the flush points.
#include <cassert>

#include "platform/physics/PhysicsInternal.h"

namespace platform {

using namespace physics_detail;

namespace {

PhysicsBody* ActiveBodyOn(const Object* o) {
  for (const auto& c : o->Components())
    if (auto* rb = dynamic_cast<PhysicsBody*>(c.get()); rb && rb->IsActive()) return rb;
  return nullptr;
}

// A collider keeps its touching pairs across a rebuild only if it will be
// built again right away, on the same carrier.
bool StaysActive(const Collider* c) {
  const Object* o = c->GetObject();
  return c->IsActive() && o && o->ActiveInTree() && !o->DestroyRequested();
}

b2BodyType ToBox2D(BodyType t) {
  switch (t) {
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Static: return b2_staticBody;
    case BodyType::Dynamic: break;
  }
  return b2_dynamicBody;
}

}  // namespace

// ---- Marking -----------------------------------------------------------------

void PhysicsWorld::MarkDirty(PhysicsBody* rb) {
  BodyRecord& r = RecordOf(*rb);
  if (r.dirty) return;
  r.dirty = true;
  _dirtyBodies.emplace_back(rb);
}

void PhysicsWorld::MarkDirty(Collider* c) { MarkDirty(RecordOf(*c)); }

void PhysicsWorld::MarkDirty(ColliderRecord& c) {
  if (c.Mark()) _dirtyColliders.emplace_back(c.component);
}

void PhysicsWorld::MarkSubtreeDirty(Object* o) {
  _subtreeBodies.clear();
  _subtreeColliders.clear();
  o->FindAllInSubtree(_subtreeBodies, true);
  o->FindAllInSubtree(_subtreeColliders, true);
  for (PhysicsBody* rb : _subtreeBodies) MarkDirty(rb);
  for (Collider* c : _subtreeColliders) MarkDirty(c);
}

void PhysicsWorld::MarkMassDirty(PhysicsBody* rb, BodyRecord& r) {
  if (r.massDirty) return;
  r.massDirty = true;
  _massDirty.emplace_back(rb);
}

// ---- The flush ---------------------------------------------------------------

// The top-most active body among `from` and its ancestors. Within one flush
// the hierarchy and the bodies' enabled states hold still, so each object's
// answer is remembered: re-homing a deep clump walks each object once.
PhysicsBody* PhysicsWorld::TopBody(const Object* from) {
  _path.clear();
  PhysicsBody* top = nullptr;
  for (const Object* o = from; o; o = o->Parent()) {
    if (PhysicsBody** known = _topBodies.Find(o)) {
      top = *known;
      break;
    }
    _path.push_back(o);
  }
  for (auto o = _path.rbegin(); o != _path.rend(); ++o) {
    if (!top) top = ActiveBodyOn(*o);
    _topBodies.Put(*o, top);
  }
  return top;
}

void PhysicsWorld::FlushPending() {
  assert(!_b2->world.IsLocked() && "physics changes cannot be built inside the world step");
  if (_flushing || _b2->world.IsLocked()) return;
  _flushing = true;
  _topBodies.Clear();
  _chainStamps.Clear();
  while (!_dirtyBodies.empty() || !_dirtyColliders.empty()) {
    _bodyScratch.swap(_dirtyBodies);
    for (auto& ref : _bodyScratch)
      if (PhysicsBody* rb = ref.Get()) {
        Rec(*rb).dirty = false;
        RefreshBody(rb);
      }
    _bodyScratch.clear();
    _colliderScratch.swap(_dirtyColliders);
    for (auto& ref : _colliderScratch)
      if (Collider* c = ref.Get()) {
        Rec(*c).OnFlushed();
        RefreshCollider(c);
      }
    _colliderScratch.clear();
  }
  for (auto& ref : _massDirty)
    if (PhysicsBody* rb = ref.Get()) {
      BodyRecord& r = Rec(*rb);
      r.massDirty = false;
      UpdateMass(*rb, r);
    }
  _massDirty.clear();
  _flushing = false;
}

// ---- Bodies and carrying ------------------------------------------------------

void PhysicsWorld::RefreshBody(PhysicsBody* rb) {
  BodyRecord& r = RecordOf(*rb);
  if (!rb->IsActive()) {
    if (r.body) DestroyOwnBody(r, false);
    r.carrier = nullptr;
    return;
  }
  Object* o = rb->GetObject();
  PhysicsBody* carrier = o->Parent() ? TopBody(o->Parent()) : nullptr;
  if (carrier) {
    if (r.body) DestroyOwnBody(r, false);  // its colliders move onto the carrier
    r.carrier = carrier;
    r.pendingVelocity = {};
  } else {
    r.carrier = nullptr;
    if (!r.body) CreateOwnBody(rb, r);
  }
}

void PhysicsWorld::CreateOwnBody(PhysicsBody* rb, BodyRecord& r) {
  Object* o = rb->GetObject();
  b2BodyDef def;
  def.type = ToBox2D(rb->bodyType);
  Vec2 p = o->Position().XY();  // also makes the object's pose fresh, so its next change is heard
  def.position.Set(p.x, p.y);
  def.angle = r.AngleOn(*o) * DEG2RAD;
  r.OnBuilt(o->TransformStamp());
  def.fixedRotation = true;
  def.gravityScale = rb->gravityScale;
  def.linearDamping = std::max(0.0f, rb->linearDamping);
  def.angularDamping = std::max(0.0f, rb->angularDamping);
  if (def.type != b2_staticBody) def.linearVelocity.Set(r.pendingVelocity.x, r.pendingVelocity.y);
  def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
  r.body = Handle(_b2->world.CreateBody(&def));
  r.pendingVelocity = {};
  r.object = o;
  AddBodySlot(r);
  MarkMassDirty(rb, r);
}

void PhysicsWorld::DestroyOwnBody(BodyRecord& r, bool rebuilding) {
  for (ColliderRecord* c : r.hosted) c->lingerOnEnd = rebuilding && StaysActive(c->component);
  _b2->world.DestroyBody(B2(r.body));  // ends the touching contacts of its fixtures now
  r.body = nullptr;
  for (ColliderRecord* c : r.hosted) {
    c->lingerOnEnd = false;
    c->OnTakenDown();
    RemoveColliderSlot(*c);
    MarkDirty(*c);
  }
  r.hosted.clear();
  RemoveBodySlot(r);
}

// A free body carrying more shapes than this (a piece broken off a big
// clump) is not swept continuously against the ship and other kinematic or
// static bodies. It is large next to its motion in a step, so a sweep keeps
// nothing from passing through; and touching a big clump, every sub-step of
// the sweep would recompute the time of impact of all its touching pairs
// (hundreds of fixtures meeting thousands cost seconds a step). Small bodies
// and bullets keep their sweeps.
constexpr int CONTINUOUS_SHAPE_LIMIT = 32;

void PhysicsWorld::UpdateMass(const PhysicsBody& rb, const BodyRecord& r) {
  b2Body* body = B2(r.body);
  if (!body || body->GetType() != b2_dynamicBody) return;
  // The fixtures hold their densities only for this pass (see ShapeBuilder).
  int fixtures = 0;
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext(), ++fixtures)
    f->SetDensity(OwnerOf(f)->density);
  body->SetContinuous(fixtures <= CONTINUOUS_SHAPE_LIMIT);
  body->ResetMassData();
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->SetDensity(0);
  if (rb.mass > 0) {
    b2MassData md;
    body->GetMassData(&md);
    md.mass = rb.mass;
    body->SetMassData(&md);
  }
}

void PhysicsWorld::Remove(PhysicsBody* rb, bool rebuilding) {
  if (_b2->world.IsLocked()) return;
  BodyRecord* r = FindRecord(*rb);
  if (!r) return;
  if (r->body) DestroyOwnBody(*r, rebuilding);
  r->carrier = nullptr;
}

// ---- Shapes --------------------------------------------------------------------

void PhysicsWorld::Remove(Collider* c) {
  if (_b2->world.IsLocked()) return;
  if (ColliderRecord* r = FindRecord(*c)) RemoveFixtures(*r, false);
}

void PhysicsWorld::RemoveFixtures(ColliderRecord& c, bool sameCarrier) {
  c.lingerOnEnd = sameCarrier && StaysActive(c.component);
  if (PhysicsBody* host = c.host) {
    BodyRecord& hr = Rec(*host);
    b2Body* body = B2(hr.body);
    for (FixtureHandle* f : c.fixtures) body->DestroyFixture(B2(f));
    auto& hosted = hr.hosted;
    hosted.erase(std::remove(hosted.begin(), hosted.end(), &c), hosted.end());
    MarkMassDirty(host, hr);
  }
  if (c.staticBody) _b2->world.DestroyBody(B2(c.staticBody));
  c.lingerOnEnd = false;
  c.OnTakenDown();
  RemoveColliderSlot(c);
}

void PhysicsWorld::RefreshCollider(Collider* collider) {
  ColliderRecord& c = RecordOf(*collider);
  if (!collider->IsActive()) {
    RemoveFixtures(c, false);
    return;
  }
  Object* o = collider->GetObject();
  PhysicsBody* host = TopBody(o);
  if (host && !RecordOf(*host).body) RefreshBody(host);
  if (host && !Rec(*host).body) host = nullptr;
  BodyRecord* hr = host ? &Rec(*host) : nullptr;
  ShapeBuilder::Frame frame = FrameOf(o, host, hr);
  // Moving onto another body (or off one) makes touching pairs begin again;
  // a rebuild in place (a new scale or pose, Refresh) keeps them.
  RemoveFixtures(c, c.host == host);
  if (c.id == 0) c.id = _nextColliderId++;
  b2Body* target;
  if (host) {
    target = B2(hr->body);
    // A carrier that moved since the last push goes where it is now before
    // the shape joins it. Built at the old pose, the shape would enter the
    // broad phase twice (built, then moved by the push), and the step would
    // look for its pairs twice: a clump just absorbed doubled a frame.
    if (TestBit(_movedBodies, hr->index)) {
      ClearBit(_movedBodies, hr->index);
      PushNow(*hr, host->GetObject());
    }
  } else {
    b2BodyDef def;
    def.type = b2_staticBody;
    Vec2 p = o->Position().XY();
    def.position.Set(p.x, p.y);
    def.angle = o->ZAngle() * DEG2RAD;
    target = _b2->world.CreateBody(&def);
    c.staticBody = Handle(target);
  }
  c.layer = ClampLayer(o->Layer());
  c.density = std::max(0.0f, collider->density);
  ShapeBuilder builder(Handle(target), *collider, c, frame);
  collider->BuildShapes(builder);
  if (host) {
    hr->hosted.push_back(&c);
    MarkMassDirty(host, *hr);
    target->SetAwake(true);
  }
  c.OnBuilt(host, frame, ChainStamp(o, host ? host->GetObject() : nullptr));
  AddColliderSlot(c);
}

}  // namespace platform
