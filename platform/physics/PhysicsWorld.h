#pragma once
// The physics facility: one Box2D world per engine. Components talk to it;
// game code uses Rigidbody2D, the colliders and Physics2D instead. Box2D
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

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Contact.h"
#include "platform/core/Facility.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/PairTable.h"
#include "platform/physics/PassMemo.h"
#include "platform/physics/PhysicsSettings.h"

namespace platform {

class Collider;
class Engine;
class Object;
class Rigidbody2D;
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

  // ---- Used by the components ------------------------------------------------
  void MarkDirty(Rigidbody2D* body);
  void MarkDirty(Collider* collider);
  /// The body's angle changed while its object's rotation stayed the same to
  /// the bit (so the object told nobody): pushes the body's pose if the last
  /// write-back left it unflagged.
  void FlagTurned(Rigidbody2D* body);
  /// Marks every body and collider of the object and its descendants.
  void MarkSubtreeDirty(Object* object);
  /// Takes a body out of the world (disable, destroy). `rebuilding`: it is
  /// built again at once (Refresh), so its touching pairs carry on.
  void Remove(Rigidbody2D* body, bool rebuilding = false);
  void Remove(Collider* collider);
  /// Builds pending bodies; used before reading or writing a body's motion
  /// (so mostly with nothing pending, which costs a test).
  void Flush() {
    if (!_dirtyBodies.empty() || !_dirtyColliders.empty() || !_massDirty.empty()) FlushPending();
  }
  /// Linear velocity of a body that has its own Box2D body, in world units
  /// per second.
  Vec2 VelocityOf(const Rigidbody2D& body) const;
  /// Sets it (ignored for static bodies).
  void SetVelocityOf(Rigidbody2D& body, Vec2 velocity);

 private:
  struct Box2D;  // the b2World and its callbacks (PhysicsWorld.cpp)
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

  Rigidbody2D* TopBody(const Object* from);
  uint64_t ChainStamp(const Object* from, const Object* stop);
  void RefreshBody(Rigidbody2D* rb);
  void RefreshCollider(Collider* c);
  void CreateOwnBody(Rigidbody2D* rb);
  void DestroyOwnBody(Rigidbody2D* rb, bool rebuilding);
  void RemoveFixtures(Collider* c, bool sameCarrier);
  void UpdateMass(Rigidbody2D* rb);
  void FlushPending();
  void PushTransforms();
  // The pose a body is to be given (see PushTransforms).
  struct Placement {
    BodyHandle* body;
    Vec2 position;
    float radians;
  };
  Placement PushBody(Rigidbody2D* rb, Object* object);
  void PlaceBody(const Placement& to);
  void PushCollider(Collider* c);
  void WriteBack();
  void Deliver();
  void DeliverOne(Collider* self, Collider* other, const Report& r);
  Watch& WatchOf(Object* o);
  void Unwatch(Watch& w);
  void AddBodySlot(Rigidbody2D* rb);
  void RemoveBodySlot(Rigidbody2D* rb);
  void AddColliderSlot(Collider* c);
  void RemoveColliderSlot(Collider* c);
  /// Moves the last slot of `list` into `item`'s slot, its bit with it.
  template <class T>
  static void SwapRemove(std::vector<T*>& list, std::vector<uint64_t>& bits, T* item);

  static constexpr int VELOCITY_ITERATIONS = 8;
  static constexpr int POSITION_ITERATIONS = 3;

  Engine& _engine;
  PhysicsSettings _settings;
  std::unique_ptr<Box2D> _b2;
  std::vector<Rigidbody2D*> _bodies;   // free bodies with a Box2D body
  // Beside each slot of _bodies, its Box2D body and object: the passes over
  // the bodies ask for all three blocks at once instead of one after another.
  struct BodyParts {
    BodyHandle* body;
    Object* object;
  };
  std::vector<BodyParts> _bodyParts;
  std::vector<Collider*> _colliders;   // colliders with fixtures
  // One bit per slot of _bodies / _colliders: its object (or an ancestor)
  // moved, or its layer changed, since the last push.
  std::vector<uint64_t> _movedBodies, _movedColliders;
  std::vector<int> _slots;  // the flagged body slots of one push
  std::vector<Placement> _placements;  // their poses, in slot order
  std::vector<std::unique_ptr<Watch>> _watches;  // every watch made, in use or free
  std::vector<Watch*> _freeWatches;
  std::vector<Ref<Rigidbody2D>> _dirtyBodies, _bodyScratch;
  std::vector<Ref<Collider>> _dirtyColliders, _colliderScratch;
  std::vector<Ref<Rigidbody2D>> _massDirty;
  std::vector<Collider*> _subtreeColliders;
  std::vector<Rigidbody2D*> _subtreeBodies;
  // Remembered within one flush or push (see TopBody, ChainStamp).
  struct ChainSum {
    const Object* stop;
    uint64_t sum;
  };
  PassMemo<Rigidbody2D*> _topBodies;
  PassMemo<ChainSum> _chainStamps;
  std::vector<const Object*> _path;
  PairTable<PairState> _pairs;
  std::vector<uint64_t> _lingering, _sweep;
  std::vector<Report> _reports;
  uint32_t _nextColliderId = 1;
  bool _flushing = false;
};

}  // namespace platform
