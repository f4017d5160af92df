#pragma once
// What the physics world keeps for one Collider: its fixtures, the body they
// ride on, and what they were built with. The world owns every record
// (PhysicsWorld::RecordOf); the component holds its designer fields and the
// number of its record, nothing else. Box2D's fixtures point at the record
// (their user data), so the contact callbacks read it without the component.
// Physics sources only.
//
// ---- A collider's shapes: the sync states ----------------------------------
//
//   state      fixtures on           in the world's list    watched
//   Unbuilt    none                  no (index -1)          no
//   Hosted     host's Box2D body     yes                    yes, with its object
//   Alone      its own static body   yes                    yes
//
// `dirty` runs beside the state: the collider waits in the world's pending
// builds, which take it down and build it again at the next flush point (see
// PhysicsWorld.h).
//
//   event (where)                    from       to          also
//   marked: enabled, re-parented,    any        (same)      dirty (once: Mark)
//     Refresh, a push found its
//     frame changed (MarkDirty)
//   built (RefreshCollider)          any        Hosted or   taken down first; then the layer,
//                                               Alone       density, frame and chain stamp it
//                                                           was built with (OnBuilt); an id on
//                                                           its first build
//   taken down: disabled, destroyed, any        Unbuilt     touching pairs end, unless it is
//     before a rebuild                                      built again at once on the same
//     (RemoveFixtures)                                      host (lingerOnEnd, see below)
//   its host's body goes             Hosted     Unbuilt     marked: it finds its new host
//     (DestroyOwnBody)
//   pushed: its object or an         Hosted,    (same)      a new layer refilters the fixtures
//     ancestor moved, or its layer   Alone                  (OnLayer); unchanged chain stamp:
//     changed (PushCollider)                                it moved with its host, nothing to
//                                                           do (OnChainMoved); a new frame in
//                                                           the host: marked; Alone with the
//                                                           same frame: its static body is
//                                                           placed at the object's pose
//
// The chain stamp is the sum of the transform stamps from the object up to
// its host's object (PhysicsWorld::ChainStamp): stamps only grow, so the
// shape's pose in its host changed exactly when the sum did.
//
// Touching pairs across a rebuild: while Box2D destroys the fixtures of a
// collider that is built again at once on the same host, `lingerOnEnd` is
// set, and the contact listener keeps its ended pairs as lingering instead of
// ending them. A lingering pair that touches again in the next step begins
// unreported; one that does not is over after that step.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/ShapeBuilder.h"

namespace platform {

struct BodyHandle;
struct FixtureHandle;
class Collider;
class Object;
class PhysicsBody;

struct ColliderRecord {
  // What the contact callbacks and the queries read comes first.
  uint32_t id = 0;                   // world-unique, keys touching pairs; 0 until first built
  bool lingerOnEnd = false;          // see "Touching pairs" above
  bool dirty = false;                // waiting in the world's pending builds
  int layer = 0;                     // layer the fixtures were filtered with
  Collider* component = nullptr;     // nullptr: the record is free
  float density = 0;                 // density the fixtures were built with (Box2D's own read 0)
  int index = -1;                    // slot in the world's list of colliders; -1: Unbuilt

  // What the push and the builds read.
  Object* object = nullptr;          // the component's object (a component never changes objects)
  PhysicsBody* host = nullptr;       // Hosted: the body whose Box2D body holds `fixtures`
  BodyHandle* staticBody = nullptr;  // Alone: its own static body
  uint64_t chainStamp = 0;           // see the chain stamp above
  ShapeBuilder::Frame frame;         // the shapes' frame within the body, as built
  std::vector<FixtureHandle*> fixtures;

  // ---- The transitions (see the table above) --------------------------------
  /// Returns false when it was marked already.
  bool Mark() {
    if (dirty) return false;
    dirty = true;
    return true;
  }
  void OnFlushed() { dirty = false; }
  void OnTakenDown() {
    fixtures.clear();
    host = nullptr;
    staticBody = nullptr;
  }
  void OnBuilt(PhysicsBody* on, const ShapeBuilder::Frame& f, uint64_t stamp) {
    host = on;
    frame = f;
    chainStamp = stamp;
  }
  /// Returns true when the layer changed (the fixtures need refiltering).
  bool OnLayer(int newLayer) {
    if (newLayer == layer) return false;
    layer = newLayer;
    return true;
  }
  /// Returns false when the shape only moved with its host.
  bool OnChainMoved(uint64_t stamp) {
    if (stamp == chainStamp) return false;
    chainStamp = stamp;
    return true;
  }
};

}  // namespace platform
