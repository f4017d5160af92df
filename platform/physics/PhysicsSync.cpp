// Pushes and write-backs: the game's changes to watched objects go into the
// bodies and shapes before the step (PushTransforms), and the bodies' new
// positions come back to the objects after it (WriteBack). The rules for a
// free body between the two are the sync states in BodyRecord.h.
#include "platform/physics/PhysicsInternal.h"

namespace platform {

using namespace physics_detail;

// ---- Watched objects -----------------------------------------------------------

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

void PhysicsWorld::AddBodySlot(BodyRecord& r) {
  r.index = static_cast<int>(_bodies.size());
  r.OnSlotted();
  _bodies.push_back(&r);
  _bodyParts.push_back({r.body, r.component->GetObject()});
  GrowBits(_movedBodies, _bodies.size());
  Watch& w = WatchOf(r.component->GetObject());
  w.body = &r;
  w.CheckShapesFollow();
  w.CheckCarrier();
}

void PhysicsWorld::RemoveBodySlot(BodyRecord& r) {
  r.shapesFollow = false;
  if (ObjectWatcher* ow = r.component->GetObject()->Watcher()) {
    auto& w = *static_cast<Watch*>(ow);
    if (w.body == &r) w.body = nullptr;
    w.CheckCarrier();
    Unwatch(w);
  }
  if (int i = r.index; i >= 0 && static_cast<size_t>(i) < _bodies.size() && _bodies[i] == &r) {
    _bodyParts[i] = _bodyParts.back();
    _bodyParts.pop_back();
  }
  SwapRemove(_bodies, _movedBodies, &r, [](BodyRecord& b) -> int& { return b.index; });
}

void PhysicsWorld::AddColliderSlot(ColliderRecord& c) {
  c.index = static_cast<int>(_colliders.size());
  _colliders.push_back(&c);
  GrowBits(_movedColliders, _colliders.size());
  Watch& w = WatchOf(c.object);
  w.colliders.push_back(&c);
  if (w.body) w.body->shapeScale = c.frame.scale;
  w.CheckShapesFollow();
  w.CheckCarrier();
}

void PhysicsWorld::RemoveColliderSlot(ColliderRecord& c) {
  if (c.index < 0) return;
  if (ObjectWatcher* ow = c.object->Watcher()) {
    auto& w = *static_cast<Watch*>(ow);
    w.colliders.erase(std::remove(w.colliders.begin(), w.colliders.end(), &c), w.colliders.end());
    w.CheckShapesFollow();
    w.CheckCarrier();
    Unwatch(w);
  }
  SwapRemove(_colliders, _movedColliders, &c, [](ColliderRecord& k) -> int& { return k.index; });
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

// ---- The push ------------------------------------------------------------------

inline PhysicsWorld::Placement PhysicsWorld::PushBody(BodyRecord& r, Object* o) {
  // Pushed after the write-back left it unflagged, or changed since a
  // flagged one: the game moves or turns this body (see WriteBack).
  const bool wasWritten = r.OnPushed(o->TransformStamp());
  if (r.shapesFollow) {
    // Every shape on the object rides on this body with one scale and
    // layer: only a change of those makes them worth a look (see
    // PushCollider, whose tests these are).
    Vec2 scale = o->WorldScale().XY();
    int layer = ClampLayer(o->Layer());
    if (layer != r.shapeLayer || !Near(scale.x, r.shapeScale.x) || !Near(scale.y, r.shapeScale.y)) {
      r.shapeLayer = layer;  // each shape's push refilters it to this layer
      static_cast<Watch*>(o->Watcher())->FlagShapes();
    }
  } else if (wasWritten && r.gameMoves) {
    // Changed since the write-back, while stale (so unheard). The shapes on
    // the body's own object depend on its scale alone (see PushCollider):
    // a turn or a move leaves them be.
    Vec2 scale = o->WorldScale().XY();
    if (!Near(scale.x, r.shapeScale.x) || !Near(scale.y, r.shapeScale.y))
      static_cast<Watch*>(o->Watcher())->FlagShapes();
  }
  // Reading the pose makes it fresh again, so the object's next change is heard.
  Vec2 p = o->Position().XY();
  r.OnPoseRead(o->TransformStamp());
  return {r.body, p, r.AngleOn(*o) * DEG2RAD};
}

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
    _placements.push_back(PushBody(*_bodies[slot], _bodyParts[slot].object));
  }
  for (size_t k = 0; k < n; ++k) {
    if (k + AHEAD < n) Prefetch(_placements[k + AHEAD].body);
    PlaceBody(_placements[k]);
  }
  TakeBits(_movedColliders, [&](int i) { PushCollider(*_colliders[static_cast<size_t>(i)]); });
  if (!_dirtyColliders.empty()) Flush();
}


void PhysicsWorld::PushNow(BodyRecord& r, Object* o) { PlaceBody(PushBody(r, o)); }

void PhysicsWorld::PlaceBody(const Placement& to) { Place(B2(to.body), to.position, to.radians); }

void PhysicsWorld::PushCollider(ColliderRecord& c) {
  Object* o = c.object;
  int layer = ClampLayer(o->Layer());
  if (c.OnLayer(layer)) {
    // Setting the filter data refilters the fixture's contacts.
    for (FixtureHandle* f : c.fixtures) {
      b2Filter filter = B2(f)->GetFilterData();
      filter.categoryBits = static_cast<uint16>(layer);
      B2(f)->SetFilterData(filter);
    }
  }
  const Object* carrier = c.host ? c.host->GetObject() : nullptr;
  if (!c.OnChainMoved(ChainStamp(o, carrier))) {
    // Moved with its carrier only: its pose is not needed, only the notice
    // of the object's next change (see Watch::OnObjectChanged).
    o->ArmWatcher(carrier);
    return;
  }
  // Reading the pose makes it fresh again, so the object's next change is heard.
  o->Position();
  if (carrier == o) {
    // On its body's own object the shape's frame is its scale alone (the
    // same test as SameFrame's, whose offset and angle are zero here).
    Vec2 scale = o->WorldScale().XY();
    if (!Near(scale.x, c.frame.scale.x) || !Near(scale.y, c.frame.scale.y)) MarkDirty(c);
    return;
  }
  ShapeBuilder::Frame f = FrameOf(o, c.host, c.host ? &Rec(*c.host) : nullptr);
  if (!SameFrame(f, c.frame)) {
    MarkDirty(c);
  } else if (c.staticBody) {
    Place(B2(c.staticBody), o->Position().XY(), o->ZAngle() * DEG2RAD);
  }
}

// ---- The write-back --------------------------------------------------------------

void PhysicsWorld::WriteBack() {
  // Each body is three scattered blocks (record, Box2D body, object): ask
  // for them a few bodies ahead so the loop does not wait on memory.
  constexpr size_t AHEAD = 16;
  const size_t n = _bodies.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + AHEAD < n) {
      _bodies[i + AHEAD]->PrefetchStepFields();
      Prefetch(_bodyParts[i + AHEAD].body);
      _bodyParts[i + AHEAD].object->PrefetchTransform();
    }
    const b2Body* body = B2(_bodyParts[i].body);
    // Bodies that fell asleep in this step moved in it too.
    if (body->GetType() == b2_staticBody) continue;
    Object* o = _bodyParts[i].object;
    const b2Vec2& p = body->GetPosition();
    Vec3 cur = o->Position();
    if (cur.x == p.x && cur.y == p.y) continue;
    BodyRecord& r = *_bodies[i];
    bool angleKept = r.angleValid && o->TransformStamp() == r.angleStamp;
    // Only write-backs changed the object since its body took its angle (a
    // fixed rotation: the solver never turns it), so the angle still agrees.
    // (Looked at only for bodies that may stay unflagged: a flagged one is
    // pushed, which sets its angle again, before the next write-back.)
    const bool angleAgrees = !r.gameMoves && r.poseKnown && o->TransformStamp() == r.poseStamp && !o->Parent();
    // Not through the watcher: the body is where this write puts it, and so
    // are the shapes on the object (their frame in the body is unchanged).
    // The shapes below the object hear of the move as usual.
    if (o->Parent()) {
      ObjectWatcher* watcher = o->Watcher();
      o->SetWatcher(nullptr);
      o->SetPosition({p.x, p.y, cur.z});
      o->SetWatcher(watcher);
    } else {
      o->SetLocalPositionUnheard({p.x, p.y, cur.z});  // what SetPosition does at the top, in place
    }
    if (angleKept) r.angleStamp = o->TransformStamp();
    if (angleAgrees) r.poseStamp = o->TransformStamp();
    if (o->ChildCount() == 0 && !r.gameMoves) {
      // A body without parts that the game leaves alone is composed again
      // now, so that its watcher hears the game's next change. Where the
      // object's pose is the body's (always, unless a parent object rounds
      // it), the next push would set nothing: the body is pushed only if
      // the game changes the object.
      // (An angle set without a change of the object's rotation to the bit
      // is passed on by SetAngleOf: see TakeUnheardTurn.)
      Vec2 now = o->Position().XY();
      if (now.x == p.x && now.y == p.y && (angleAgrees || r.AngleOn(*o) * DEG2RAD == body->GetAngle())) {
        r.OnFresh();
        continue;
      }
    }
    // The object stays stale until the next push reads it, which the
    // body's flag guarantees, so game code that moves or turns it in every
    // step costs no second notice (and, with parts hanging below, no second
    // walk); the push flags the shapes too if the object changed after this.
    SetBit(_movedBodies, r.index);
    r.OnWritten(o->TransformStamp());
  }
}

}  // namespace platform
