#pragma once
// What the physics world's sources share: the casts between Box2D's objects
// and the opaque handles, the slot bits, the small geometry tests, and the
// two classes the world keeps inside (its Box2D world with the callbacks, and
// the watch on one object). Physics sources only.

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Layers.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/ShapeBuilder.h"

namespace platform::physics_detail {

constexpr float FRAME_EPSILON = 1e-5f;

// Components hold Box2D objects as opaque handles; these are the casts.
inline b2Body* B2(BodyHandle* h) { return reinterpret_cast<b2Body*>(h); }
inline b2Fixture* B2(FixtureHandle* h) { return reinterpret_cast<b2Fixture*>(h); }
inline BodyHandle* Handle(b2Body* b) { return reinterpret_cast<BodyHandle*>(b); }

// Each fixture points at its collider's record (see ShapeBuilder).
inline ColliderRecord* OwnerOf(const b2Fixture* f) {
  return reinterpret_cast<ColliderRecord*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

// One bit per slot of the world's lists of bodies and colliders.
inline void SetBit(std::vector<uint64_t>& bits, int i) { bits[static_cast<size_t>(i) >> 6] |= uint64_t{1} << (i & 63); }
inline void ClearBit(std::vector<uint64_t>& bits, int i) { bits[static_cast<size_t>(i) >> 6] &= ~(uint64_t{1} << (i & 63)); }
inline bool TestBit(const std::vector<uint64_t>& bits, int i) { return bits[static_cast<size_t>(i) >> 6] >> (i & 63) & 1u; }
inline void GrowBits(std::vector<uint64_t>& bits, size_t slots) {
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

// Moves the last slot of `list` into `item`'s slot (`index(*item)`), its
// bit with it.
template <class T, class Index>
void SwapRemove(std::vector<T*>& list, std::vector<uint64_t>& bits, T* item, Index index) {
  int i = index(*item);
  if (i < 0 || static_cast<size_t>(i) >= list.size() || list[i] != item) return;
  int last = static_cast<int>(list.size()) - 1;
  if (TestBit(bits, last)) SetBit(bits, i);
  else ClearBit(bits, i);
  ClearBit(bits, last);
  list[i] = list.back();
  index(*list[i]) = i;
  list.pop_back();
  index(*item) = -1;
}

inline int ClampLayer(int layer) { return layer >= 0 && layer < Layers::MAX_LAYERS ? layer : 0; }

inline bool SameBits(Vec2 a, Vec2 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline bool Near(float a, float b) { return std::fabs(a - b) <= FRAME_EPSILON * std::max(1.0f, std::fabs(a)); }

inline bool SameFrame(const ShapeBuilder::Frame& a, const ShapeBuilder::Frame& b) {
  return Near(a.offset.x, b.offset.x) && Near(a.offset.y, b.offset.y) && Near(a.scale.x, b.scale.x) &&
         Near(a.scale.y, b.scale.y) && std::fabs(std::remainder(a.angle - b.angle, 2 * PI)) <= FRAME_EPSILON;
}

// The frame of the shapes of a collider on `o` within its host body (`host`
// and its record; none: its own static body, at the object's pose).
inline ShapeBuilder::Frame FrameOf(const Object* o, const PhysicsBody* host, const BodyRecord* hostRecord) {
  ShapeBuilder::Frame f;
  f.scale = o->WorldScale().XY();
  if (!host || host->GetObject() == o) return f;
  const Object* ho = host->GetObject();
  float ha = hostRecord->AngleOn(*ho) * DEG2RAD;
  Vec2 d = o->Position().XY() - ho->Position().XY();
  float cs = std::cos(ha), sn = std::sin(ha);
  f.offset = {cs * d.x + sn * d.y, -sn * d.x + cs * d.y};
  f.angle = o->ZAngle() * DEG2RAD - ha;
  return f;
}

// Sets a body's pose unless it is there already (setting it resynchronises
// every fixture of the body).
inline void Place(b2Body* body, Vec2 p, float radians) {
  const b2Vec2& cur = body->GetPosition();
  if (cur.x == p.x && cur.y == p.y && body->GetAngle() == radians) return;
  body->SetTransform(b2Vec2(p.x, p.y), radians);
  if (body->GetType() != b2_staticBody) body->SetAwake(true);
}

}  // namespace platform::physics_detail

namespace platform {

BodyRecord& PhysicsWorld::Rec(const PhysicsBody& rb) { return _bodyRecords[rb._record]; }
BodyRecord* PhysicsWorld::FindRecord(const PhysicsBody& rb) { return rb._record >= 0 ? &Rec(rb) : nullptr; }
ColliderRecord& PhysicsWorld::Rec(const Collider& c) { return _colliderRecords[c._record]; }
ColliderRecord* PhysicsWorld::FindRecord(const Collider& c) { return c._record >= 0 ? &Rec(c) : nullptr; }

// The b2World and its callbacks (PhysicsContacts.cpp).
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

// The free body and the shapes on one object. When the object or an ancestor
// moves (or its layer changes), their slots are flagged for the next push.
class PhysicsWorld::Watch final : public ObjectWatcher {
 public:
  explicit Watch(PhysicsWorld& world) : _world(world) {}

  void OnObjectChanged(Object& o, const Object& origin) override {
    if (body) {
      physics_detail::SetBit(_world._movedBodies, body->index);
      if (body->shapesFollow) return;  // the body's push looks at its shapes
    } else if (&origin == carrier) {
      // The carrier itself moved (or turned, or scaled): the shapes ride on
      // it as they are. The object is armed again so that its own changes,
      // and those of the objects between it and the carrier, are heard.
      o.ArmWatcher(&origin);
      return;
    }
    FlagShapes();
  }
  // The object of the body that carries every shape here, when that is
  // another object's body (kept as shapes come and go: a shape changes
  // carriers only by leaving its slot and coming back).
  void CheckCarrier() {
    carrier = nullptr;
    if (body || colliders.empty()) return;
    const PhysicsBody* host = colliders.front()->host;
    for (const ColliderRecord* c : colliders)
      if (!c->host || c->host != host) return;
    carrier = host->GetObject();
  }
  void FlagShapes() {
    for (ColliderRecord* c : colliders) physics_detail::SetBit(_world._movedColliders, c->index);
  }
  bool Empty() const { return !body && colliders.empty(); }
  bool Follows() const {
    if (colliders.empty()) return false;
    const ColliderRecord* first = colliders.front();
    for (const ColliderRecord* c : colliders)
      if (c->host != body->component || c->layer != first->layer ||
          !physics_detail::SameBits(c->frame.scale, first->frame.scale))
        return false;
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
    const bool followed = body->shapesFollow;
    body->shapesFollow = Follows();
    if (body->shapesFollow) {
      body->shapeScale = colliders.front()->frame.scale;
      body->shapeLayer = colliders.front()->layer;
    } else if (followed) {
      FlagShapes();
    }
  }

  Object* object = nullptr;
  BodyRecord* body = nullptr;        // with a Box2D body of its own
  std::vector<ColliderRecord*> colliders;  // with fixtures
  const Object* carrier = nullptr;   // see CheckCarrier

 private:
  PhysicsWorld& _world;
};

}  // namespace platform
