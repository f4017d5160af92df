#pragma once
// The physics facility: one Box2D world per engine. Components talk to it;
// game code uses Rigidbody2D, the colliders and Physics2D instead.
//
// Each physics step (after the physics-step hooks):
//   1. pending builds: bodies and shapes that were enabled, disabled or
//      re-parented since the last step are rebuilt (carrying decided here);
//   2. transforms that game code changed are pushed into the bodies; a shape
//      whose pose relative to its carrier or whose scale changed is rebuilt;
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

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Contact.h"
#include "platform/core/Facility.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsSettings.h"

class b2Body;
class b2Contact;
class b2Fixture;
class b2Shape;
class b2World;
struct b2Transform;

namespace platform {

class Collider;
class Engine;
class Object;
class Rigidbody2D;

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
  /// Appends each collider overlapping `shape` at `xf` (once each) and
  /// returns how many were appended; stops after the first when `firstOnly`.
  int Query(const b2Shape& shape, const b2Transform& xf, uint32_t layerMask, bool includeTriggers, bool firstOnly,
            std::vector<Collider*>& out);
  /// Bodies in the world (free bodies and static collider bodies), for tests.
  int BodyCount() const;

  // ---- Used by the components ------------------------------------------------
  void MarkDirty(Rigidbody2D* body);
  void MarkDirty(Collider* collider);
  /// Marks every body and collider of the object and its descendants.
  void MarkSubtreeDirty(Object* object);
  /// Takes a body out of the world (disable, destroy). `rebuilding`: it is
  /// built again at once (Refresh), so its touching pairs carry on.
  void Remove(Rigidbody2D* body, bool rebuilding = false);
  void Remove(Collider* collider);
  /// Builds pending bodies; used before reading or writing a body's motion.
  void Flush();
  b2World& World() { return *_world; }

 private:
  class Listener;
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

  void RefreshBody(Rigidbody2D* rb);
  void RefreshCollider(Collider* c);
  void CreateOwnBody(Rigidbody2D* rb);
  void DestroyOwnBody(Rigidbody2D* rb, bool rebuilding);
  void RemoveFixtures(Collider* c, bool sameCarrier);
  void UpdateMass(Rigidbody2D* rb);
  void PushTransforms();
  void WriteBack();
  void Deliver();
  void DeliverOne(Collider* self, Collider* other, const Report& r);

  void OnBegin(b2Contact* contact);
  void OnEnd(b2Contact* contact);
  static Collider* ColliderOf(const b2Fixture* fixture);
  template <class T>
  static void SwapRemove(std::vector<T*>& list, T* item);
  bool ShouldCollide(const b2Fixture* a, const b2Fixture* b) const;

  static constexpr int VELOCITY_ITERATIONS = 8;
  static constexpr int POSITION_ITERATIONS = 3;

  Engine& _engine;
  PhysicsSettings _settings;
  std::unique_ptr<Listener> _listener;
  std::unique_ptr<b2World> _world;
  std::vector<Rigidbody2D*> _bodies;   // free bodies with a b2Body
  std::vector<Collider*> _colliders;   // colliders with fixtures
  std::vector<Ref<Rigidbody2D>> _dirtyBodies, _bodyScratch;
  std::vector<Ref<Collider>> _dirtyColliders, _colliderScratch;
  std::vector<Ref<Rigidbody2D>> _massDirty;
  std::vector<Collider*> _subtreeColliders;
  std::vector<Rigidbody2D*> _subtreeBodies;
  std::unordered_map<uint64_t, PairState> _pairs;
  std::vector<uint64_t> _lingering, _sweep;
  std::vector<Report> _reports;
  uint32_t _nextColliderId = 1;
  bool _flushing = false;
};

}  // namespace platform
