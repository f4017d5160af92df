#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/physics/ShapeBuilder.h"

namespace platform {

namespace {
PhysicsWorld* g_world = nullptr;

constexpr float FRAME_EPSILON = 1e-5f;

// Sum of the transform stamps from `from` up to `stop` (exclusive; `from`
// itself always counts). Stamps only grow, so any change along the chain
// changes the sum.
uint64_t ChainStamp(const Object* from, const Object* stop) {
  uint64_t s = from->TransformStamp();
  if (from == stop) return s;
  for (const Object* o = from->Parent(); o && o != stop; o = o->Parent()) s += o->TransformStamp();
  return s;
}

Rigidbody2D* ActiveBodyOn(const Object* o) {
  for (const auto& c : o->Components())
    if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()); rb && rb->IsActiveAndEnabled()) return rb;
  return nullptr;
}

// The top-most active body among `from` and its ancestors.
Rigidbody2D* TopBody(const Object* from) {
  Rigidbody2D* top = nullptr;
  for (const Object* o = from; o; o = o->Parent())
    if (Rigidbody2D* rb = ActiveBodyOn(o)) top = rb;
  return top;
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

bool Near(float a, float b) { return std::fabs(a - b) <= FRAME_EPSILON * std::max(1.0f, std::fabs(a)); }

bool SameFrame(const ShapeBuilder::Frame& a, Vec2 offset, float angle, Vec2 scale) {
  return Near(a.offset.x, offset.x) && Near(a.offset.y, offset.y) && Near(a.scale.x, scale.x) &&
         Near(a.scale.y, scale.y) && std::fabs(std::remainder(a.angle - angle, 2 * PI)) <= FRAME_EPSILON;
}

}  // namespace

class PhysicsWorld::Listener final : public b2ContactListener, public b2ContactFilter {
 public:
  explicit Listener(PhysicsWorld& world) : _world(world) {}
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return _world.ShouldCollide(a, b); }
  void BeginContact(b2Contact* contact) override { _world.OnBegin(contact); }
  void EndContact(b2Contact* contact) override { _world.OnEnd(contact); }

 private:
  PhysicsWorld& _world;
};

PhysicsWorld::PhysicsWorld(Engine& engine) : _engine(engine), _settings(PhysicsSettings::Load()) {
  _listener = std::make_unique<Listener>(*this);
  Vec2 g = _settings.Gravity();
  _world = std::make_unique<b2World>(b2Vec2(g.x, g.y));
  _world->SetContactListener(_listener.get());
  _world->SetContactFilter(_listener.get());
  _pairs.reserve(1024);
  _reports.reserve(256);
  g_world = this;
}

PhysicsWorld::~PhysicsWorld() {
  if (g_world == this) g_world = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return g_world; }

int PhysicsWorld::BodyCount() const { return _world->GetBodyCount(); }

Collider* PhysicsWorld::ColliderOf(const b2Fixture* f) {
  return reinterpret_cast<Collider*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

bool PhysicsWorld::ShouldCollide(const b2Fixture* a, const b2Fixture* b) const {
  const Collider* ca = ColliderOf(a);
  const Collider* cb = ColliderOf(b);
  return ca && cb && _settings.Collide(ca->_layer, cb->_layer);
}

template <class T>
void PhysicsWorld::SwapRemove(std::vector<T*>& list, T* item) {
  int i = item->_index;
  if (i < 0 || static_cast<size_t>(i) >= list.size() || list[i] != item) return;
  list[i] = list.back();
  list[i]->_index = i;
  list.pop_back();
  item->_index = -1;
}

// ---- Pending builds -----------------------------------------------------------

void PhysicsWorld::MarkDirty(Rigidbody2D* rb) {
  if (rb->_dirty) return;
  rb->_dirty = true;
  _dirtyBodies.emplace_back(rb);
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

void PhysicsWorld::Flush() {
  assert(!_world->IsLocked() && "physics changes cannot be built inside the world step");
  if (_flushing || _world->IsLocked()) return;
  _flushing = true;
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
  Vec2 p = o->Position().XY();
  def.position.Set(p.x, p.y);
  def.angle = rb->AngleDegrees() * DEG2RAD;
  def.fixedRotation = true;
  def.gravityScale = rb->gravityScale;
  def.linearDamping = std::max(0.0f, rb->linearDamping);
  def.angularDamping = std::max(0.0f, rb->angularDamping);
  if (def.type != b2_staticBody) def.linearVelocity.Set(rb->_pendingVelocity.x, rb->_pendingVelocity.y);
  def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
  rb->_body = _world->CreateBody(&def);
  rb->_pendingVelocity = {};
  rb->_index = static_cast<int>(_bodies.size());
  _bodies.push_back(rb);
  rb->_chainStamp = ChainStamp(o, nullptr);
  if (!rb->_massDirty) {
    rb->_massDirty = true;
    _massDirty.emplace_back(rb);
  }
}

void PhysicsWorld::DestroyOwnBody(Rigidbody2D* rb, bool rebuilding) {
  for (Collider* c : rb->_hosted) c->_lingerOnEnd = rebuilding && StaysActive(c);
  _world->DestroyBody(rb->_body);  // ends the touching contacts of its fixtures now
  rb->_body = nullptr;
  for (Collider* c : rb->_hosted) {
    c->_lingerOnEnd = false;
    c->_fixtures.clear();
    c->_host = nullptr;
    SwapRemove(_colliders, c);
    MarkDirty(c);
  }
  rb->_hosted.clear();
  SwapRemove(_bodies, rb);
}

void PhysicsWorld::RemoveFixtures(Collider* c, bool sameCarrier) {
  c->_lingerOnEnd = sameCarrier && StaysActive(c);
  if (Rigidbody2D* host = c->_host) {
    for (b2Fixture* f : c->_fixtures) host->_body->DestroyFixture(f);
    auto& hosted = host->_hosted;
    hosted.erase(std::remove(hosted.begin(), hosted.end(), c), hosted.end());
    if (!host->_massDirty) {
      host->_massDirty = true;
      _massDirty.emplace_back(host);
    }
  }
  if (c->_staticBody) _world->DestroyBody(c->_staticBody);
  c->_lingerOnEnd = false;
  c->_fixtures.clear();
  c->_host = nullptr;
  c->_staticBody = nullptr;
  SwapRemove(_colliders, c);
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
    target = host->_body;
  } else {
    b2BodyDef def;
    def.type = b2_staticBody;
    Vec2 p = o->Position().XY();
    def.position.Set(p.x, p.y);
    def.angle = o->ZAngle() * DEG2RAD;
    c->_staticBody = target = _world->CreateBody(&def);
  }
  c->_layer = ClampLayer(o->Layer());
  ShapeBuilder builder(target, *c, frame, c->_fixtures);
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
  c->_index = static_cast<int>(_colliders.size());
  _colliders.push_back(c);
}

void PhysicsWorld::UpdateMass(Rigidbody2D* rb) {
  b2Body* body = rb->_body;
  if (!body || body->GetType() != b2_dynamicBody) return;
  body->ResetMassData();
  if (rb->mass > 0) {
    b2MassData md;
    body->GetMassData(&md);
    md.mass = rb->mass;
    body->SetMassData(&md);
  }
}

void PhysicsWorld::Remove(Rigidbody2D* rb, bool rebuilding) {
  if (_world->IsLocked()) return;
  if (rb->_body) DestroyOwnBody(rb, rebuilding);
  rb->_carrier = nullptr;
}

void PhysicsWorld::Remove(Collider* c) {
  if (_world->IsLocked()) return;
  RemoveFixtures(c, false);
}

// ---- The step ----------------------------------------------------------------

void PhysicsWorld::PushTransforms() {
  for (Rigidbody2D* rb : _bodies) {
    Object* o = rb->GetObject();
    uint64_t s = ChainStamp(o, nullptr);
    if (s == rb->_chainStamp) continue;
    rb->_chainStamp = s;
    Vec2 p = o->Position().XY();
    float a = rb->AngleDegrees() * DEG2RAD;
    b2Body* body = rb->_body;
    const b2Vec2& cur = body->GetPosition();
    if (cur.x == p.x && cur.y == p.y && body->GetAngle() == a) continue;
    body->SetTransform(b2Vec2(p.x, p.y), a);
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
  }
  for (Collider* c : _colliders) {
    Object* o = c->GetObject();
    int layer = ClampLayer(o->Layer());
    if (layer != c->_layer) {
      c->_layer = layer;
      for (b2Fixture* f : c->_fixtures) f->Refilter();
    }
    const Object* stop = c->_host ? c->_host->GetObject() : nullptr;
    uint64_t s = ChainStamp(o, stop);
    if (s == c->_chainStamp) continue;
    c->_chainStamp = s;
    ShapeBuilder::Frame f = FrameOf(c, c->_host);
    if (!SameFrame(f, c->_frameOffset, c->_frameAngle, c->_frameScale)) {
      MarkDirty(c);
    } else if (c->_staticBody) {
      Vec2 p = o->Position().XY();
      c->_staticBody->SetTransform(b2Vec2(p.x, p.y), o->ZAngle() * DEG2RAD);
    }
  }
  if (!_dirtyColliders.empty()) Flush();
}

void PhysicsWorld::PhysicsStep(float dt) {
  Sync();
  _sweep.swap(_lingering);
  _world->Step(dt, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
  // Pairs a rebuild ended that did not begin again in this step are over.
  for (uint64_t key : _sweep) {
    auto it = _pairs.find(key);
    if (it != _pairs.end() && it->second.lingering && it->second.touching == 0) _pairs.erase(it);
  }
  _sweep.clear();
  WriteBack();
  Deliver();
}

void PhysicsWorld::WriteBack() {
  for (Rigidbody2D* rb : _bodies) {
    b2Body* body = rb->_body;
    if (body->GetType() == b2_staticBody || !body->IsAwake()) continue;
    Object* o = rb->GetObject();
    const b2Vec2& p = body->GetPosition();
    Vec3 cur = o->Position();
    if (cur.x == p.x && cur.y == p.y) continue;
    bool angleKept = rb->_angleValid && o->TransformStamp() == rb->_angleStamp;
    o->SetPosition({p.x, p.y, cur.z});
    if (angleKept) rb->_angleStamp = o->TransformStamp();
    rb->_chainStamp = ChainStamp(o, nullptr);
  }
}

void PhysicsWorld::OnBegin(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider* a = ColliderOf(fa);
  Collider* b = ColliderOf(fb);
  if (!a || !b) return;
  PairState& pair = _pairs[PairKey(a->_id, b->_id)];
  if (pair.touching++ > 0) return;
  if (pair.lingering) {
    pair.lingering = false;
    return;
  }
  Report& r = _reports.emplace_back();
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

void PhysicsWorld::OnEnd(b2Contact* contact) {
  Collider* a = ColliderOf(contact->GetFixtureA());
  Collider* b = ColliderOf(contact->GetFixtureB());
  if (!a || !b) return;
  uint64_t key = PairKey(a->_id, b->_id);
  auto it = _pairs.find(key);
  if (it == _pairs.end() || --it->second.touching > 0) return;
  if (a->_lingerOnEnd || b->_lingerOnEnd) {
    it->second.lingering = true;
    _lingering.push_back(key);
  } else {
    _pairs.erase(it);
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

int PhysicsWorld::Query(const b2Shape& shape, const b2Transform& xf, uint32_t layerMask, bool includeTriggers,
                        bool firstOnly, std::vector<Collider*>& out) {
  Sync();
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
  Callback cb(shape, xf, layerMask, includeTriggers, firstOnly, out);
  b2AABB aabb;
  shape.ComputeAABB(&aabb, xf, 0);
  _world->QueryAABB(&cb, aabb);
  return static_cast<int>(out.size() - cb.start);
}

namespace {
std::unique_ptr<Facility> MakePhysicsWorld(Engine& engine) { return std::make_unique<PhysicsWorld>(engine); }
}  // namespace

ZK_FACILITY(200, MakePhysicsWorld);

}  // namespace platform
