#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/physics/ShapeBuilder.h"

namespace platform {

namespace {
PhysicsWorld* g_world = nullptr;

constexpr float FRAME_EPSILON = 1e-5f;

// Components hold Box2D objects as opaque handles; these are the casts.
b2Body* B2(BodyHandle* h) { return reinterpret_cast<b2Body*>(h); }
b2Fixture* B2(FixtureHandle* h) { return reinterpret_cast<b2Fixture*>(h); }
BodyHandle* Handle(b2Body* b) { return reinterpret_cast<BodyHandle*>(b); }

Collider* ColliderOf(const b2Fixture* f) {
  return reinterpret_cast<Collider*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

void SetBit(std::vector<uint64_t>& bits, int i) { bits[static_cast<size_t>(i) >> 6] |= uint64_t{1} << (i & 63); }
void ClearBit(std::vector<uint64_t>& bits, int i) { bits[static_cast<size_t>(i) >> 6] &= ~(uint64_t{1} << (i & 63)); }
bool TestBit(const std::vector<uint64_t>& bits, int i) { return bits[static_cast<size_t>(i) >> 6] >> (i & 63) & 1u; }
void GrowBits(std::vector<uint64_t>& bits, size_t slots) {
  if (bits.size() * 64 < slots) bits.resize((slots + 63) / 64, 0);
}

// Calls `fn(slot)` for each set bit, clearing them first.
template <class F>
void TakeBits(std::vector<uint64_t>& bits, F&& fn) {
  for (size_t w = 0; w < bits.size(); ++w) {
    uint64_t word = bits[w];
    if (!word) continue;
    bits[w] = 0;
    while (word) {
      int bit = __builtin_ctzll(word);
      word &= word - 1;
      fn(static_cast<int>(w * 64) + bit);
    }
  }
}


Rigidbody2D* ActiveBodyOn(const Object* o) {
  for (const auto& c : o->Components())
    if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()); rb && rb->IsActiveAndEnabled()) return rb;
  return nullptr;
}


// A collider keeps its touching pairs across a rebuild only if it will be
// built again right away, on the same carrier.
bool StaysActive(const Collider* c) {
  const Object* o = c->GetObject();
  return c->IsActiveAndEnabled() && o && o->ActiveInHierarchy() && !o->DestroyRequested();
}

int ClampLayer(int layer) { return layer >= 0 && layer < Layers::MAX_LAYERS ? layer : 0; }

b2BodyType ToBox2D(BodyType t) {
  switch (t) {
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Static: return b2_staticBody;
    case BodyType::Dynamic: break;
  }
  return b2_dynamicBody;
}

uint64_t PairKey(uint32_t a, uint32_t b) {
  return a < b ? (static_cast<uint64_t>(a) << 32 | b) : (static_cast<uint64_t>(b) << 32 | a);
}

ShapeBuilder::Frame FrameOf(const Collider* c, const Rigidbody2D* host) {
  ShapeBuilder::Frame f;
  const Object* o = c->GetObject();
  f.scale = o->LossyScale().XY();
  if (!host || host->GetObject() == o) return f;
  const Object* ho = host->GetObject();
  float ha = host->AngleDegrees() * DEG2RAD;
  Vec2 d = o->Position().XY() - ho->Position().XY();
  float cs = std::cos(ha), sn = std::sin(ha);
  f.offset = {cs * d.x + sn * d.y, -sn * d.x + cs * d.y};
  f.angle = o->ZAngle() * DEG2RAD - ha;
  return f;
}

bool SameBits(Vec2 a, Vec2 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool Near(float a, float b) { return std::fabs(a - b) <= FRAME_EPSILON * std::max(1.0f, std::fabs(a)); }

bool SameFrame(const ShapeBuilder::Frame& a, Vec2 offset, float angle, Vec2 scale) {
  return Near(a.offset.x, offset.x) && Near(a.offset.y, offset.y) && Near(a.scale.x, scale.x) &&
         Near(a.scale.y, scale.y) && std::fabs(std::remainder(a.angle - angle, 2 * PI)) <= FRAME_EPSILON;
}

// Sets a body's pose unless it is there already (setting it resynchronises
// every fixture of the body).
void Place(b2Body* body, Vec2 p, float radians) {
  const b2Vec2& cur = body->GetPosition();
  if (cur.x == p.x && cur.y == p.y && body->GetAngle() == radians) return;
  body->SetTransform(b2Vec2(p.x, p.y), radians);
  if (body->GetType() != b2_staticBody) body->SetAwake(true);
}

}  // namespace

// ---- Box2D and its callbacks -------------------------------------------------

struct PhysicsWorld::Box2D final : b2ContactListener, b2ContactFilter {
  Box2D(PhysicsWorld& owner, Vec2 gravity) : world(b2Vec2(gravity.x, gravity.y)), physics(owner) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
  }
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;

  b2World world;
  PhysicsWorld& physics;
};

// Each fixture keeps its collider's layer as its category (see ShapeBuilder),
// so the filter reads the two fixtures Box2D has at hand, not the colliders.
bool PhysicsWorld::Box2D::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  return a->GetUserData().pointer && b->GetUserData().pointer &&
         physics._settings.Collide(a->GetFilterData().categoryBits, b->GetFilterData().categoryBits);
}

void PhysicsWorld::Box2D::BeginContact(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider* a = ColliderOf(fa);
  Collider* b = ColliderOf(fb);
  if (!a || !b) return;
  PairState& pair = physics._pairs.At(PairKey(a->_id, b->_id));
  if (pair.touching++ > 0) return;
  if (pair.lingering) {
    pair.lingering = false;
    return;
  }
  Report& r = physics._reports.emplace_back();
  r.a = a;
  r.b = b;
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
  Collider* a = ColliderOf(contact->GetFixtureA());
  Collider* b = ColliderOf(contact->GetFixtureB());
  if (!a || !b) return;
  uint64_t key = PairKey(a->_id, b->_id);
  PairState* pair = physics._pairs.Find(key);
  if (!pair || --pair->touching > 0) return;
  if (a->_lingerOnEnd || b->_lingerOnEnd) {
    pair->lingering = true;
    physics._lingering.push_back(key);
  } else {
    physics._pairs.Erase(key);
  }
}

// Moves the last slot of `list` into `item`'s slot, its bit with it.
template <class T>
void PhysicsWorld::SwapRemove(std::vector<T*>& list, std::vector<uint64_t>& bits, T* item) {
  int i = item->_index;
  if (i < 0 || static_cast<size_t>(i) >= list.size() || list[i] != item) return;
  int last = static_cast<int>(list.size()) - 1;
  if (TestBit(bits, last)) SetBit(bits, i);
  else ClearBit(bits, i);
  ClearBit(bits, last);
  list[i] = list.back();
  list[i]->_index = i;
  list.pop_back();
  item->_index = -1;
}

// ---- Watched objects ---------------------------------------------------------

// The free body and the shapes on one object. When the object or an ancestor
// moves (or its layer changes), their slots are flagged for the next push.
class PhysicsWorld::Watch final : public ObjectWatcher {
 public:
  explicit Watch(PhysicsWorld& world) : _world(world) {}

  void OnObjectChanged(Object&) override {
    if (body) {
      SetBit(_world._movedBodies, body->_index);
      if (body->_shapesFollow) return;  // the body's push looks at its shapes
    }
    FlagShapes();
  }
  void FlagShapes() {
    for (Collider* c : colliders) SetBit(_world._movedColliders, c->_index);
  }
  bool Empty() const { return !body && colliders.empty(); }
  bool Follows() const {
    if (colliders.empty()) return false;
    const Collider* first = colliders.front();
    for (const Collider* c : colliders)
      if (c->_host != body || c->_layer != first->_layer || !SameBits(c->_frameScale, first->_frameScale)) return false;
    return true;
  }
  // The shapes follow the body when they all ride on it and were built with
  // one scale and one layer: a move or a turn of the object leaves them be,
  // and the body's push compares the object's scale and layer with that
  // pair to decide whether they need a look (FlagShapes) at all.
  // While they follow, changes were not passed on to the shapes, so when
  // they stop following (a shape added after a change of scale) each gets
  // its look.
  void CheckShapesFollow() {
    if (!body) return;
    const bool followed = body->_shapesFollow;
    body->_shapesFollow = Follows();
    if (body->_shapesFollow) {
      body->_shapeScale = colliders.front()->_frameScale;
      body->_shapeLayer = colliders.front()->_layer;
    } else if (followed) {
      FlagShapes();
    }
  }

  Object* object = nullptr;
  Rigidbody2D* body = nullptr;       // with a Box2D body of its own
  std::vector<Collider*> colliders;  // with fixtures

 private:
  PhysicsWorld& _world;
};

PhysicsWorld::Watch& PhysicsWorld::WatchOf(Object* o) {
  if (ObjectWatcher* existing = o->Watcher()) return *static_cast<Watch*>(existing);
  Watch* w;
  if (!_freeWatches.empty()) {
    w = _freeWatches.back();
    _freeWatches.pop_back();
  } else {
    w = _watches.emplace_back(std::make_unique<Watch>(*this)).get();
  }
  w->object = o;
  o->SetWatcher(w);
  return *w;
}

void PhysicsWorld::Unwatch(Watch& w) {
  if (!w.Empty()) return;
  w.object->SetWatcher(nullptr);
  w.object = nullptr;
  _freeWatches.push_back(&w);
}

void PhysicsWorld::AddBodySlot(Rigidbody2D* rb) {
  rb->_index = static_cast<int>(_bodies.size());
  rb->_freshWrite = false;  // a new body: no write-back has left it unflagged yet
  _bodies.push_back(rb);
  _bodyParts.push_back({rb->_body, rb->GetObject()});
  GrowBits(_movedBodies, _bodies.size());
  Watch& w = WatchOf(rb->GetObject());
  w.body = rb;
  w.CheckShapesFollow();
}

void PhysicsWorld::RemoveBodySlot(Rigidbody2D* rb) {
  rb->_shapesFollow = false;
  if (ObjectWatcher* ow = rb->GetObject()->Watcher()) {
    auto& w = *static_cast<Watch*>(ow);
    if (w.body == rb) w.body = nullptr;
    Unwatch(w);
  }
  if (int i = rb->_index; i >= 0 && static_cast<size_t>(i) < _bodies.size() && _bodies[i] == rb) {
    _bodyParts[i] = _bodyParts.back();
    _bodyParts.pop_back();
  }
  SwapRemove(_bodies, _movedBodies, rb);
}

void PhysicsWorld::AddColliderSlot(Collider* c) {
  c->_index = static_cast<int>(_colliders.size());
  _colliders.push_back(c);
  GrowBits(_movedColliders, _colliders.size());
  Watch& w = WatchOf(c->GetObject());
  w.colliders.push_back(c);
  if (w.body) w.body->_shapeScale = c->_frameScale;
  w.CheckShapesFollow();
}

void PhysicsWorld::RemoveColliderSlot(Collider* c) {
  if (c->_index < 0) return;
  if (ObjectWatcher* ow = c->GetObject()->Watcher()) {
    auto& w = *static_cast<Watch*>(ow);
    w.colliders.erase(std::remove(w.colliders.begin(), w.colliders.end(), c), w.colliders.end());
    w.CheckShapesFollow();
    Unwatch(w);
  }
  SwapRemove(_colliders, _movedColliders, c);
}

// ---- The world ----------------------------------------------------------------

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
  if (g_world == this) g_world = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return g_world; }

int PhysicsWorld::BodyCount() const { return _b2->world.GetBodyCount(); }

Vec2 PhysicsWorld::VelocityOf(const Rigidbody2D& rb) const {
  const b2Vec2& v = B2(rb._body)->GetLinearVelocity();
  return {v.x, v.y};
}

void PhysicsWorld::SetVelocityOf(Rigidbody2D& rb, Vec2 velocity) {
  b2Body* body = B2(rb._body);
  if (body->GetType() != b2_staticBody) body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
}

// ---- Pending builds -----------------------------------------------------------

void PhysicsWorld::MarkDirty(Rigidbody2D* rb) {
  if (rb->_dirty) return;
  rb->_dirty = true;
  _dirtyBodies.emplace_back(rb);
}

void PhysicsWorld::FlagTurned(Rigidbody2D* rb) {
  if (!rb->_freshWrite) return;
  rb->_freshWrite = false;
  if (rb->_body && rb->_index >= 0) SetBit(_movedBodies, rb->_index);
}

void PhysicsWorld::MarkDirty(Collider* c) {
  if (c->_dirty) return;
  c->_dirty = true;
  _dirtyColliders.emplace_back(c);
}

void PhysicsWorld::MarkSubtreeDirty(Object* o) {
  _subtreeBodies.clear();
  _subtreeColliders.clear();
  o->GetComponentsInChildren(_subtreeBodies, true);
  o->GetComponentsInChildren(_subtreeColliders, true);
  for (Rigidbody2D* rb : _subtreeBodies) MarkDirty(rb);
  for (Collider* c : _subtreeColliders) MarkDirty(c);
}

// The top-most active body among `from` and its ancestors. Within one flush
// the hierarchy and the bodies' enabled states hold still, so each object's
// answer is remembered: re-homing a deep clump walks each object once.
Rigidbody2D* PhysicsWorld::TopBody(const Object* from) {
  _path.clear();
  Rigidbody2D* top = nullptr;
  for (const Object* o = from; o; o = o->Parent()) {
    if (Rigidbody2D** known = _topBodies.Find(o)) {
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

// Sum of the transform stamps from `from` up to `stop` (exclusive; `from`
// itself always counts). Stamps only grow, so any change along the chain
// changes the sum: a shape's pose in its carrier changed exactly when this
// did (comparing recomputed poses instead would see rounding as motion).
// Within one pass the stamps hold still, so the sums of objects sharing a
// carrier are remembered and each object is walked once.
uint64_t PhysicsWorld::ChainStamp(const Object* from, const Object* stop) {
  // A shape on its carrier's object or on a child of it needs no walk (the
  // common case: the parts of a clump hang from its root).
  if (from == stop || from->Parent() == stop) return from->TransformStamp();
  _path.clear();
  uint64_t above = 0;
  for (const Object* o = from; o && o != stop; o = o->Parent()) {
    if (const ChainSum* known = _chainStamps.Find(o); known && known->stop == stop) {
      above = known->sum;
      break;
    }
    _path.push_back(o);
  }
  for (auto o = _path.rbegin(); o != _path.rend(); ++o) {
    above += (*o)->TransformStamp();
    _chainStamps.Put(*o, ChainSum{stop, above});
  }
  return above;
}

void PhysicsWorld::FlushPending() {
  assert(!_b2->world.IsLocked() && "physics changes cannot be built inside the world step");
  if (_flushing || _b2->world.IsLocked()) return;
  _flushing = true;
  _topBodies.Clear();
  _chainStamps.Clear();
  while (!_dirtyBodies.empty() || !_dirtyColliders.empty()) {
    _bodyScratch.swap(_dirtyBodies);
    for (auto& r : _bodyScratch)
      if (Rigidbody2D* rb = r.Get()) {
        rb->_dirty = false;
        RefreshBody(rb);
      }
    _bodyScratch.clear();
    _colliderScratch.swap(_dirtyColliders);
    for (auto& r : _colliderScratch)
      if (Collider* c = r.Get()) {
        c->_dirty = false;
        RefreshCollider(c);
      }
    _colliderScratch.clear();
  }
  for (auto& r : _massDirty)
    if (Rigidbody2D* rb = r.Get()) {
      rb->_massDirty = false;
      UpdateMass(rb);
    }
  _massDirty.clear();
  _flushing = false;
}

void PhysicsWorld::Sync() {
  Flush();
  PushTransforms();
}

void PhysicsWorld::RefreshBody(Rigidbody2D* rb) {
  if (!rb->IsActiveAndEnabled()) {
    if (rb->_body) DestroyOwnBody(rb, false);
    rb->_carrier = nullptr;
    return;
  }
  Object* o = rb->GetObject();
  Rigidbody2D* carrier = o->Parent() ? TopBody(o->Parent()) : nullptr;
  if (carrier) {
    if (rb->_body) DestroyOwnBody(rb, false);  // its colliders move onto the carrier
    rb->_carrier = carrier;
    rb->_pendingVelocity = {};
  } else {
    rb->_carrier = nullptr;
    if (!rb->_body) CreateOwnBody(rb);
  }
}

void PhysicsWorld::CreateOwnBody(Rigidbody2D* rb) {
  Object* o = rb->GetObject();
  b2BodyDef def;
  def.type = ToBox2D(rb->bodyType);
  Vec2 p = o->Position().XY();  // also makes the object's pose fresh, so its next change is heard
  def.position.Set(p.x, p.y);
  def.angle = rb->AngleDegrees() * DEG2RAD;
  rb->_poseStamp = o->TransformStamp();
  rb->_poseKnown = true;
  def.fixedRotation = true;
  def.gravityScale = rb->gravityScale;
  def.linearDamping = std::max(0.0f, rb->linearDamping);
  def.angularDamping = std::max(0.0f, rb->angularDamping);
  if (def.type != b2_staticBody) def.linearVelocity.Set(rb->_pendingVelocity.x, rb->_pendingVelocity.y);
  def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
  rb->_body = Handle(_b2->world.CreateBody(&def));
  rb->_pendingVelocity = {};
  AddBodySlot(rb);
  if (!rb->_massDirty) {
    rb->_massDirty = true;
    _massDirty.emplace_back(rb);
  }
}

void PhysicsWorld::DestroyOwnBody(Rigidbody2D* rb, bool rebuilding) {
  for (Collider* c : rb->_hosted) c->_lingerOnEnd = rebuilding && StaysActive(c);
  _b2->world.DestroyBody(B2(rb->_body));  // ends the touching contacts of its fixtures now
  rb->_body = nullptr;
  for (Collider* c : rb->_hosted) {
    c->_lingerOnEnd = false;
    c->_fixtures.clear();
    c->_host = nullptr;
    RemoveColliderSlot(c);
    MarkDirty(c);
  }
  rb->_hosted.clear();
  RemoveBodySlot(rb);
}

void PhysicsWorld::RemoveFixtures(Collider* c, bool sameCarrier) {
  c->_lingerOnEnd = sameCarrier && StaysActive(c);
  if (Rigidbody2D* host = c->_host) {
    b2Body* body = B2(host->_body);
    for (FixtureHandle* f : c->_fixtures) body->DestroyFixture(B2(f));
    auto& hosted = host->_hosted;
    hosted.erase(std::remove(hosted.begin(), hosted.end(), c), hosted.end());
    if (!host->_massDirty) {
      host->_massDirty = true;
      _massDirty.emplace_back(host);
    }
  }
  if (c->_staticBody) _b2->world.DestroyBody(B2(c->_staticBody));
  c->_lingerOnEnd = false;
  c->_fixtures.clear();
  c->_host = nullptr;
  c->_staticBody = nullptr;
  RemoveColliderSlot(c);
}

void PhysicsWorld::RefreshCollider(Collider* c) {
  if (!c->IsActiveAndEnabled()) {
    RemoveFixtures(c, false);
    return;
  }
  Object* o = c->GetObject();
  Rigidbody2D* host = TopBody(o);
  if (host && !host->_body) RefreshBody(host);
  if (host && !host->_body) host = nullptr;
  ShapeBuilder::Frame frame = FrameOf(c, host);
  // Moving onto another body (or off one) makes touching pairs begin again;
  // a rebuild in place (a new scale or pose, Refresh) keeps them.
  RemoveFixtures(c, c->_host == host);
  if (c->_id == 0) c->_id = _nextColliderId++;
  b2Body* target;
  if (host) {
    target = B2(host->_body);
    // A carrier that moved since the last push goes where it is now before
    // the shape joins it. Built at the old pose, the shape would enter the
    // broad phase twice (built, then moved by the push), and the step would
    // look for its pairs twice: a clump just absorbed doubled a frame.
    if (TestBit(_movedBodies, host->_index)) {
      ClearBit(_movedBodies, host->_index);
      PlaceBody(PushBody(host, host->GetObject()));
    }
  } else {
    b2BodyDef def;
    def.type = b2_staticBody;
    Vec2 p = o->Position().XY();
    def.position.Set(p.x, p.y);
    def.angle = o->ZAngle() * DEG2RAD;
    target = _b2->world.CreateBody(&def);
    c->_staticBody = Handle(target);
  }
  c->_layer = ClampLayer(o->Layer());
  c->_density = std::max(0.0f, c->density);
  ShapeBuilder builder(Handle(target), *c, frame, c->_layer, c->_fixtures);
  c->BuildShapes(builder);
  if (host) {
    c->_host = host;
    host->_hosted.push_back(c);
    if (!host->_massDirty) {
      host->_massDirty = true;
      _massDirty.emplace_back(host);
    }
    target->SetAwake(true);
  }
  c->_frameOffset = frame.offset;
  c->_frameAngle = frame.angle;
  c->_frameScale = frame.scale;
  c->_chainStamp = ChainStamp(o, host ? host->GetObject() : nullptr);
  AddColliderSlot(c);
}

void PhysicsWorld::UpdateMass(Rigidbody2D* rb) {
  b2Body* body = B2(rb->_body);
  if (!body || body->GetType() != b2_dynamicBody) return;
  // The fixtures hold their densities only for this pass (see ShapeBuilder).
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
    f->SetDensity(reinterpret_cast<const Collider*>(f->GetUserData().pointer)->_density);
  body->ResetMassData();
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->SetDensity(0);
  if (rb->mass > 0) {
    b2MassData md;
    body->GetMassData(&md);
    md.mass = rb->mass;
    body->SetMassData(&md);
  }
}

void PhysicsWorld::Remove(Rigidbody2D* rb, bool rebuilding) {
  if (_b2->world.IsLocked()) return;
  if (rb->_body) DestroyOwnBody(rb, rebuilding);
  rb->_carrier = nullptr;
}

void PhysicsWorld::Remove(Collider* c) {
  if (_b2->world.IsLocked()) return;
  RemoveFixtures(c, false);
}

// ---- The step ----------------------------------------------------------------

void PhysicsWorld::PushTransforms() {
  // Only the slots whose objects moved: bodies first, then shapes, each in
  // slot order (the order Box2D sees changes in decides its contact order).
  _slots.clear();
  _chainStamps.Clear();
  TakeBits(_movedBodies, [&](int i) { _slots.push_back(i); });
  // As in WriteBack: the blocks of the bodies a few slots ahead are asked for.
  constexpr size_t AHEAD = 16;
  const size_t n = _slots.size();
  // The poses are read from the objects first and handed to Box2D after, in
  // the same order, so that its bodies, shapes and broad phase are what the
  // last pass before the step walks (as warm as game code setting the
  // bodies' poses directly would leave them).
  _placements.clear();
  for (size_t k = 0; k < n; ++k) {
    if (k + AHEAD < n) {
      size_t next = static_cast<size_t>(_slots[k + AHEAD]);
      _bodies[next]->PrefetchStepFields();
      _bodyParts[next].object->PrefetchTransform();
    }
    size_t slot = static_cast<size_t>(_slots[k]);
    _placements.push_back(PushBody(_bodies[slot], _bodyParts[slot].object));
  }
  for (size_t k = 0; k < n; ++k) {
    if (k + AHEAD < n) __builtin_prefetch(_placements[k + AHEAD].body);
    PlaceBody(_placements[k]);
  }
  TakeBits(_movedColliders, [&](int i) { PushCollider(_colliders[static_cast<size_t>(i)]); });
  if (!_dirtyColliders.empty()) Flush();
}

PhysicsWorld::Placement PhysicsWorld::PushBody(Rigidbody2D* rb, Object* o) {
  // Pushed after the write-back left it unflagged, or changed since a
  // flagged one: the game moves or turns this body (see WriteBack).
  rb->_gameMoves = !rb->_written || o->TransformStamp() != rb->_writeStamp;
  rb->_freshWrite = false;
  if (rb->_shapesFollow) {
    // Every shape on the object rides on this body with one scale and
    // layer: only a change of those makes them worth a look (see
    // PushCollider, whose tests these are).
    rb->_written = false;
    Vec2 scale = o->LossyScale().XY();
    int layer = ClampLayer(o->Layer());
    if (layer != rb->_shapeLayer || !Near(scale.x, rb->_shapeScale.x) || !Near(scale.y, rb->_shapeScale.y)) {
      rb->_shapeLayer = layer;  // each shape's push refilters it to this layer
      static_cast<Watch*>(o->Watcher())->FlagShapes();
    }
  } else if (rb->_written) {
    rb->_written = false;
    // Changed since the write-back, while stale (so unheard). The shapes on
    // the body's own object depend on its scale alone (see PushCollider):
    // a turn or a move leaves them be.
    if (o->TransformStamp() != rb->_writeStamp) {
      Vec2 scale = o->LossyScale().XY();
      if (!Near(scale.x, rb->_shapeScale.x) || !Near(scale.y, rb->_shapeScale.y))
        static_cast<Watch*>(o->Watcher())->FlagShapes();
    }
  }
  // Reading the pose makes it fresh again, so the object's next change is heard.
  Vec2 p = o->Position().XY();
  rb->_poseStamp = o->TransformStamp();
  rb->_poseKnown = true;
  return {rb->_body, p, rb->AngleOn(*o) * DEG2RAD};
}

void PhysicsWorld::PlaceBody(const Placement& to) { Place(B2(to.body), to.position, to.radians); }

void PhysicsWorld::PushCollider(Collider* c) {
  Object* o = c->GetObject();
  int layer = ClampLayer(o->Layer());
  if (layer != c->_layer) {
    c->_layer = layer;
    // Setting the filter data refilters the fixture's contacts.
    for (FixtureHandle* f : c->_fixtures) {
      b2Filter filter = B2(f)->GetFilterData();
      filter.categoryBits = static_cast<uint16>(layer);
      B2(f)->SetFilterData(filter);
    }
  }
  // Reading the pose makes it fresh again, so the object's next change is heard.
  o->Position();
  const Object* carrier = c->_host ? c->_host->GetObject() : nullptr;
  uint64_t s = ChainStamp(o, carrier);
  if (s == c->_chainStamp) return;  // moved with its carrier only
  c->_chainStamp = s;
  if (carrier == o) {
    // On its body's own object the shape's frame is its scale alone (the
    // same test as SameFrame's, whose offset and angle are zero here).
    Vec2 scale = o->LossyScale().XY();
    if (!Near(scale.x, c->_frameScale.x) || !Near(scale.y, c->_frameScale.y)) MarkDirty(c);
    return;
  }
  ShapeBuilder::Frame f = FrameOf(c, c->_host);
  if (!SameFrame(f, c->_frameOffset, c->_frameAngle, c->_frameScale)) {
    MarkDirty(c);
  } else if (c->_staticBody) {
    Place(B2(c->_staticBody), o->Position().XY(), o->ZAngle() * DEG2RAD);
  }
}

void PhysicsWorld::PhysicsStep(float dt) {
  Sync();
  _sweep.swap(_lingering);
  _b2->world.Step(dt, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
  // Pairs a rebuild ended that did not begin again in this step are over.
  for (uint64_t key : _sweep) {
    if (const PairState* pair = _pairs.Find(key); pair && pair->lingering && pair->touching == 0) _pairs.Erase(key);
  }
  _sweep.clear();
  WriteBack();
  Deliver();
}

void PhysicsWorld::WriteBack() {
  // Each body is three scattered blocks (component, Box2D body, object):
  // ask for them a few bodies ahead so the loop does not wait on memory.
  constexpr size_t AHEAD = 16;
  const size_t n = _bodies.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + AHEAD < n) {
      _bodies[i + AHEAD]->PrefetchStepFields();
      __builtin_prefetch(_bodyParts[i + AHEAD].body);
      _bodyParts[i + AHEAD].object->PrefetchTransform();
    }
    const b2Body* body = B2(_bodyParts[i].body);
    // Bodies that fell asleep in this step moved in it too.
    if (body->GetType() == b2_staticBody) continue;
    Object* o = _bodyParts[i].object;
    const b2Vec2& p = body->GetPosition();
    Vec3 cur = o->Position();
    if (cur.x == p.x && cur.y == p.y) continue;
    Rigidbody2D* rb = _bodies[i];
    bool angleKept = rb->_angleValid && o->TransformStamp() == rb->_angleStamp;
    // Only write-backs changed the object since its body took its angle (a
    // fixed rotation: the solver never turns it), so the angle still agrees.
    // (Looked at only for bodies that may stay unflagged: a flagged one is
    // pushed, which sets its angle again, before the next write-back.)
    const bool angleAgrees =
        !rb->_gameMoves && rb->_poseKnown && o->TransformStamp() == rb->_poseStamp && !o->Parent();
    // Not through the watcher: the body is where this write puts it, and so
    // are the shapes on the object (their frame in the body is unchanged).
    // The shapes below the object hear of the move as usual.
    ObjectWatcher* watcher = o->Watcher();
    o->SetWatcher(nullptr);
    o->SetPosition({p.x, p.y, cur.z});
    o->SetWatcher(watcher);
    if (angleKept) rb->_angleStamp = o->TransformStamp();
    if (angleAgrees) rb->_poseStamp = o->TransformStamp();
    if (o->ChildCount() == 0 && !rb->_gameMoves) {
      // A body without parts that the game leaves alone is composed again
      // now, so that its watcher hears the game's next change. Where the
      // object's pose is the body's (always, unless a parent object rounds
      // it), the next push would set nothing: the body is pushed only if
      // the game changes the object.
      // (An angle set without a change of the object's rotation to the bit
      // is passed on by SetAngleDegrees: see FlagTurned.)
      Vec2 now = o->Position().XY();
      if (now.x == p.x && now.y == p.y && (angleAgrees || rb->AngleOn(*o) * DEG2RAD == body->GetAngle())) {
        rb->_freshWrite = true;
        continue;
      }
    }
    // The object stays stale until the next push reads it, which the
    // body's flag guarantees, so game code that moves or turns it in every
    // step costs no second notice (and, with parts hanging below, no second
    // walk); the push flags the shapes too if the object changed after this.
    SetBit(_movedBodies, rb->_index);
    rb->_written = true;
    rb->_writeStamp = o->TransformStamp();
  }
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
  if (!self->IsActiveAndEnabled()) return;
  Object* o = self->GetObject();
  const auto& comps = o->Components();
  if (r.trigger) {
    TriggerContact t{self, other, other->GetObject()};
    for (size_t k = 0; k < comps.size(); ++k) {
      Component* c = comps[k].get();
      if (c->IsActiveAndEnabled()) _engine.Guard(c, "OnTriggerBegin", [&] { c->DispatchTrigger(t); });
    }
  } else {
    Contact ct{self, other, other->GetObject(), r.points, r.pointCount};
    for (size_t k = 0; k < comps.size(); ++k) {
      Component* c = comps[k].get();
      if (c->IsActiveAndEnabled()) _engine.Guard(c, "OnContactBegin", [&] { c->DispatchContact(ct); });
    }
  }
}

// ---- Queries -----------------------------------------------------------------

int PhysicsWorld::Query(const OverlapShape& query, uint32_t layerMask, bool includeTriggers, bool firstOnly,
                        std::vector<Collider*>& out) {
  Sync();
  b2CircleShape circle;
  b2PolygonShape box;
  const b2Shape* shape;
  b2Transform xf(b2Vec2(query.centre.x, query.centre.y), b2Rot(0));
  if (query.kind == OverlapShape::Kind::Box) {
    box.SetAsBox(query.size.x / 2, query.size.y / 2);
    xf.q.Set(query.angleDegrees * DEG2RAD);
    shape = &box;
  } else {
    circle.m_p.SetZero();
    circle.m_radius = query.radius;
    shape = &circle;
  }
  struct Callback final : b2QueryCallback {
    const b2Shape& shape;
    const b2Transform& xf;
    uint32_t mask;
    bool triggers, firstOnly;
    std::vector<Collider*>& out;
    size_t start;
    Callback(const b2Shape& s, const b2Transform& x, uint32_t m, bool t, bool f, std::vector<Collider*>& o)
        : shape(s), xf(x), mask(m), triggers(t), firstOnly(f), out(o), start(o.size()) {}
    bool ReportFixture(b2Fixture* f) override {
      Collider* c = ColliderOf(f);
      if (!c || !(mask >> c->_layer & 1u) || (f->IsSensor() && !triggers)) return true;
      if (std::find(out.begin() + static_cast<long>(start), out.end(), c) != out.end()) return true;
      for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
        if (b2TestOverlap(&shape, 0, f->GetShape(), child, xf, f->GetBody()->GetTransform())) {
          out.push_back(c);
          return !firstOnly;
        }
      }
      return true;
    }
  };
  Callback cb(*shape, xf, layerMask, includeTriggers, firstOnly, out);
  b2AABB aabb;
  shape->ComputeAABB(&aabb, xf, 0);
  _b2->world.QueryAABB(&cb, aabb);
  return static_cast<int>(out.size() - cb.start);
}

namespace {
std::unique_ptr<Facility> MakePhysicsWorld(Engine& engine) { return std::make_unique<PhysicsWorld>(engine); }
}  // namespace

ZK_FACILITY(200, MakePhysicsWorld);

}  // namespace platform
