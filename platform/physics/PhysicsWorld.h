#pragma once
// The physics facility: one Box2D world per engine. Components talk to it;
// game code uses PhysicsBody, the colliders and PhysicsQuery instead. Box2D
// itself stays in the physics sources: this header and the components'
// hold its objects only as opaque handles.
//
// Each physics step (after the physics-step hooks):
//   1. pending builds: bodies and shapes that were enabled, disabled or
//      re-parented since the last step are rebuilt (carrying decided here);
//   2. transforms that changed since the last step are pushed into the
//      bodies; a shape whose pose relative to its carrier or whose scale
//      changed is rebuilt. The world watches the objects its bodies and
//      shapes sit on (ObjectWatcher), so this touches only what moved, not
//      every body;
//   3. the world steps;
//   4. positions of moving bodies are written back to their objects;
//   5. contact-begin and trigger-begin reports gathered during the step are
//      delivered one at a time, each side to its collider's own object.
// Box2D aborts if bodies change inside its callbacks, so nothing of the game
// runs inside the world step; everything the reports trigger (creating,
// destroying, re-parenting bodies) happens between steps.
//
// A touching pair of colliders begins again when carrying moves one of its
// shapes onto another body or off it (absorbed into a carried group, broken
// off it), as a new contact of the new body. A shape rebuilt on the same
// body (a new scale, a new pose within the group, Refresh) keeps its pairs.
//
// Box2D's own step profile (b2World::GetProfile) is not kept: reading the
// clock for it cost an eighth of a step (see Box2DTimer.cpp).
//
// One owner: everything the physics keeps of a body is the world's
// BodyRecord (BodyRecord.h, with the table of sync states between the
// game's writes, the push and the write-back), and of a collider its
// ColliderRecord (ColliderRecord.h, with the states of its shapes); the
// components hold their designer fields and the number of their record.
//
// Flush points. Enabling, disabling and re-parenting bodies and colliders
// only marks them; the builds wait in a queue, and are carried out, in the
// order they were marked (bodies before colliders), at these points alone:
//   - the physics step (Sync, first thing);
//   - Sync and the overlap queries (PhysicsQuery, Query);
//   - the body's motion: PhysicsBody::Velocity, SetVelocity, Carrier,
//     IsCarried, Refresh, and Collider::AttachedBody, so that a body enabled
//     or re-parented in this frame reads as built.
// Where a flush falls decides the order in which Box2D meets new bodies and
// shapes, and with it the order of contacts: a game's results depend on
// these points, so moving one changes seeded games. The reads among them
// (Velocity, Carrier, IsCarried, AttachedBody) stay flush points for that
// reason: answered from the records without the builds, the builds wait for
// the next flush point, and measured, 10 of 11 seeded games and 18 of 64
// recorded games then played differently. With the engine also flushing by
// itself before the physics-step hooks and before the frame updates, every
// known game played the same, but by luck, not by rule: the reads still met
// pending builds hundreds of times a game (a physics-step hook, a contact
// handler), and now and then more was marked before those builds ran, so
// Box2D met them in another order than it does here. Game code decides
// these points (the first read after a change, even the HUD reading the
// ship's velocity), so no point of the engine's own can stand in for them
// without risking how a stored recording plays.
//
// The sources, one job each: PhysicsWorld.cpp (the world, the records, the
// step), PhysicsBuild.cpp (pending builds and carrying), PhysicsSync.cpp
// (pushes and write-backs, the watched objects), PhysicsContacts.cpp (Box2D's
// callbacks, touching pairs, delivery), PhysicsQueries.cpp (overlaps).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Contact.h"
#include "platform/core/Facility.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/BodyRecord.h"
#include "platform/physics/ColliderRecord.h"
#include "platform/physics/PairTable.h"
#include "platform/physics/PassMemo.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/RecordPool.h"

namespace platform {

class Collider;
class Engine;
class Object;
class PhysicsBody;
struct BodyHandle;

/// A shape to test for overlaps, in world units.
struct OverlapShape {
  enum class Kind { Circle, Box };
  Kind kind = Kind::Circle;
  Vec2 centre;
  float radius = 0;        // circles
  Vec2 size;               // boxes: full width and height
  float angleDegrees = 0;  // boxes

  static OverlapShape Circle(Vec2 centre, float radius) { return {Kind::Circle, centre, radius, {}, 0}; }
  static OverlapShape Box(Vec2 centre, Vec2 size, float angleDegrees) { return {Kind::Box, centre, 0, size, angleDegrees}; }
};

class PhysicsWorld final : public Facility {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;

  /// The running engine's physics world, or nullptr.
  static PhysicsWorld* Current();

  void PhysicsStep(float dt) override;

  const PhysicsSettings& Settings() const { return _settings; }
  /// Carries out pending builds and pushes changed transforms, so that
  /// bodies and queries see the game's latest changes. Not inside the step.
  void Sync();
  /// Appends each collider overlapping `shape` (once each) and returns how
  /// many were appended; stops after the first when `firstOnly`.
  int Query(const OverlapShape& shape, uint32_t layerMask, bool includeTriggers, bool firstOnly,
            std::vector<Collider*>& out);
  /// Bodies in the world (free bodies and static collider bodies), for tests.
  int BodyCount() const;
  /// With nothing in the world, starts it again as new (a fresh Box2D world,
  /// collider ids from 1), so that what a scene does with it does not
  /// depend on earlier scenes. Returns false, changing nothing, while bodies
  /// or colliders are in it.
  bool StartAfresh();

  // ---- Used by the components ------------------------------------------------
  /// The body's or collider's record, made on first use.
  BodyRecord& RecordOf(PhysicsBody& body);
  ColliderRecord& RecordOf(Collider& collider);
  /// Takes the body or collider out of the world and frees its record (its
  /// destructor).
  void Release(PhysicsBody& body);
  void Release(Collider& collider);
  /// PhysicsBody's motion (flush points, see above).
  Vec2 VelocityOf(const PhysicsBody& body);
  void SetVelocityOf(PhysicsBody& body, Vec2 velocity);
  PhysicsBody* CarrierOf(const PhysicsBody& body);
  /// Collider::AttachedBody (a flush point).
  PhysicsBody* HostOf(const Collider& collider);
  /// Rebuilds the body and everything on it, keeping its velocity.
  void Rebuild(PhysicsBody& body);
  /// PhysicsBody's angle (no flush).
  float AngleOf(const PhysicsBody& body);
  void SetAngleOf(PhysicsBody& body, float degrees);

  void MarkDirty(PhysicsBody* body);
  void MarkDirty(Collider* collider);
  /// Marks every body and collider of the object and its descendants.
  void MarkSubtreeDirty(Object* object);
  /// Takes a body out of the world (disable, destroy). `rebuilding`: it is
  /// built again at once (Refresh), so its touching pairs carry on.
  void Remove(PhysicsBody* body, bool rebuilding = false);
  void Remove(Collider* collider);
  /// Carries out pending builds (a test when nothing is pending).
  void Flush() {
    if (!_dirtyBodies.empty() || !_dirtyColliders.empty() || !_massDirty.empty()) FlushPending();
  }

 private:
  struct Box2D;  // the b2World and its callbacks (PhysicsInternal.h)
  class Watch;   // what the world keeps on one watched object
  struct PairState {
    int touching = 0;      // touching Box2D contacts between the two colliders
    bool lingering = false;  // ended by a rebuild; may begin again unreported
  };
  struct Report {
    Ref<Collider> a, b;
    std::array<Vec2, 2> points{};
    int pointCount = 0;
    bool trigger = false;
  };

  // The record of `component` in `pool`, made on first use; freeing it.
  template <class C, class R>
  static R& RecordIn(RecordPool<R>& pool, C& component);
  template <class C, class R>
  static void FreeRecord(RecordPool<R>& pool, C& component);
  // The record of a body or collider that has one, or nullptr
  // (PhysicsInternal.h).
  inline BodyRecord& Rec(const PhysicsBody& rb);
  inline BodyRecord* FindRecord(const PhysicsBody& rb);
  inline ColliderRecord& Rec(const Collider& c);
  inline ColliderRecord* FindRecord(const Collider& c);

  // PhysicsBuild.cpp
  PhysicsBody* TopBody(const Object* from);
  void RefreshBody(PhysicsBody* rb);
  void RefreshCollider(Collider* c);
  void CreateOwnBody(PhysicsBody* rb, BodyRecord& r);
  void DestroyOwnBody(BodyRecord& r, bool rebuilding);
  void RemoveFixtures(ColliderRecord& c, bool sameCarrier);
  void MarkDirty(ColliderRecord& c);
  void MarkMassDirty(PhysicsBody* rb, BodyRecord& r);
  void UpdateMass(const PhysicsBody& rb, const BodyRecord& r);
  void FlushPending();
  // PhysicsSync.cpp
  uint64_t ChainStamp(const Object* from, const Object* stop);
  void PushTransforms();
  // The pose a body is to be given (see PushTransforms).
  struct Placement {
    BodyHandle* body;
    Vec2 position;
    float radians;
  };
  // Inline in the push's own loop (it runs for every body game code moves);
  // PushNow pushes one body and places it at once.
  [[gnu::always_inline]] inline Placement PushBody(BodyRecord& r, Object* object);
  void PushNow(BodyRecord& r, Object* object);
  void PlaceBody(const Placement& to);
  void PushCollider(ColliderRecord& c);
  void WriteBack();
  Watch& WatchOf(Object* o);
  void Unwatch(Watch& w);
  void AddBodySlot(BodyRecord& r);
  void RemoveBodySlot(BodyRecord& r);
  void AddColliderSlot(ColliderRecord& c);
  void RemoveColliderSlot(ColliderRecord& c);
  // PhysicsContacts.cpp
  void EndRebuiltPairs();
  void Deliver();
  void DeliverOne(Collider* self, Collider* other, const Report& r);

  static constexpr int VELOCITY_ITERATIONS = 8;
  static constexpr int POSITION_ITERATIONS = 3;

  Engine& _engine;
  PhysicsSettings _settings;
  std::unique_ptr<Box2D> _b2;
  RecordPool<BodyRecord> _bodyRecords;
  RecordPool<ColliderRecord> _colliderRecords;
  std::vector<BodyRecord*> _bodies;   // free bodies with a Box2D body
  // Beside each slot of _bodies, its Box2D body and object: the passes over
  // the bodies ask for all three blocks at once instead of one after another.
  struct BodyParts {
    BodyHandle* body;
    Object* object;
  };
  std::vector<BodyParts> _bodyParts;
  std::vector<ColliderRecord*> _colliders;   // colliders with fixtures
  // One bit per slot of _bodies / _colliders: its object (or an ancestor)
  // moved, or its layer changed, since the last push.
  std::vector<uint64_t> _movedBodies, _movedColliders;
  std::vector<int> _slots;  // the flagged body slots of one push
  std::vector<Placement> _placements;  // their poses, in slot order
  std::vector<std::unique_ptr<Watch>> _watches;  // every watch made, in use or free
  std::vector<Watch*> _freeWatches;
  std::vector<Ref<PhysicsBody>> _dirtyBodies, _bodyScratch;
  std::vector<Ref<Collider>> _dirtyColliders, _colliderScratch;
  std::vector<Ref<PhysicsBody>> _massDirty;
  std::vector<Collider*> _subtreeColliders;
  std::vector<PhysicsBody*> _subtreeBodies;
  // Remembered within one flush or push (see TopBody, ChainStamp).
  struct ChainSum {
    const Object* stop;
    uint64_t sum;
  };
  PassMemo<PhysicsBody*> _topBodies;
  PassMemo<ChainSum> _chainStamps;
  std::vector<const Object*> _path;
  PairTable<PairState> _pairs;
  std::vector<uint64_t> _lingering, _sweep;
  std::vector<Report> _reports;
  uint32_t _nextColliderId = 1;
  bool _flushing = false;
};

}  // namespace platform
