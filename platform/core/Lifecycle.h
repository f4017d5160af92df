#pragma once
// The engine's side of objects and components: creation and builds,
// activation, re-parenting, destruction requests and destruction points,
// pending starts and the hook lists of a phase. One Lifecycle per engine
// (Engine::Life()); it is the only writer of a component's LifeRecord and of
// an object's activation and destruction flags.
//
// ---- A component's life: the states ------------------------------------------
//
//   New    attached; OnCreated has not run (its object is inactive or being
//          built)
//   Idle   created, not running: disabled, or its object inactive
//   Live   active-and-enabled: OnEnabled ran; OnStarted runs once, before
//          its first physics step or frame update (`started` remembers it)
//   Dying  its destruction is being carried out (OnDisabled ran if it was
//          live); OnDestroyed is next
//   Gone   destroyed (OnDestroyed ran if it was ever created)
//
// ---- The events and what they do (Lifecycle::Next) -----------------------------
//
//   state  Create         Enable         Disable        Start              Kill           Bury
//   New    Idle OnCreated  -              -              -                  Dying          Gone
//   Idle   -              Live OnEnabled  -              -                  Dying          Gone OnDestroyed
//   Live   -              -              Idle OnDisabled Live OnStarted      Dying OnDisabled Gone OnDestroyed
//                                                        (once: `started`)
//   Dying  -              -              -              -                  -              Gone OnDestroyed
//                                                                                          (if it was created)
//   Gone   -              -              -              -                  -              -
//
// "-": nothing changes and no hook runs. The engine decides when each event
// is due (Create when the object is active in the tree and built, Enable and
// Disable when active-and-enabled should change, Start from the pending
// starts, Kill and Bury at a destruction point) and fires the hook of each
// step; a hook may change what is due next (OnCreated disabling its
// component), so the engine asks again after each.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Ref.h"

namespace platform {

struct Clock;
class Component;
class Engine;
class FramePhases;
class Object;
enum class Hook : uint8_t;

enum class LifeState : uint8_t { New, Idle, Live, Dying, Gone };
enum class LifeEvent : uint8_t { Create, Enable, Disable, Start, Kill, Bury };
enum class LifeHook : uint8_t { None, OnCreated, OnEnabled, OnDisabled, OnStarted, OnDestroyed };

/// A component's place in its life (the table above); written only by the
/// Lifecycle.
class LifeRecord {
 public:
  LifeState State() const { return _state; }
  bool Created() const { return _created; }
  bool Started() const { return _started; }
  bool Live() const { return _state == LifeState::Live; }
  /// Dying or gone: it never runs again.
  bool Ending() const { return _state == LifeState::Dying || _state == LifeState::Gone; }
  bool DestroyRequested() const { return _destroyRequested; }

 private:
  friend class Lifecycle;
  LifeState _state = LifeState::New;
  bool _created = false;           // OnCreated ran (kept through Dying, for Bury)
  bool _started = false;           // OnStarted ran
  bool _startQueued = false;       // waiting in the pending starts
  bool _destroyRequested = false;  // a destroy without delay is queued
  uint32_t _startSlot = 0;         // its slot in the pending starts, while queued
};

/// One step of the table: the new state and the hook to fire.
struct LifeStep {
  LifeState to;
  LifeHook hook;
  friend bool operator==(const LifeStep&, const LifeStep&) = default;
};

class Lifecycle {
 public:
  Lifecycle(Engine& engine, std::vector<std::unique_ptr<Object>>& objects, FramePhases& phases, Clock& clock);

  /// The table: what `event` does to a component in `state`, given whether
  /// it was created and has started.
  static LifeStep Next(LifeState state, bool created, bool started, LifeEvent event);

  // ---- Used by Object, Component, the scene loader and the instancers ---------
  Object* NewObject(std::string name, bool building);
  /// An object of no engine, for a template's prototype: it never runs a
  /// hook, is never listed and is freed with its owner.
  static std::unique_ptr<Object> NewDetachedObject(std::string name);
  void FinishBuild(std::span<Object* const> roots);
  void RequestDestroy(Object* o, float delay);
  void RequestDestroy(Component* c, float delay);
  void OnAttached(Component* c);
  void OnActiveChanged(Object* o);
  void OnParentChanged(Object* o, Object* oldParent);
  void BeginHierarchyEdit() { ++_hierarchyEdits; }
  void EndHierarchyEdit();
  void NotifyEnabledChanged(Component* c);

  // ---- Used by the frame loop ------------------------------------------------
  void RunPendingStarts();
  void RunPhase(Hook hook);
  /// Carries out the destroy requests due at game time `time`.
  void DestructionPoint(double time);
  void DestroyObjectNow(Object* o);
  /// Moves every pending destroy by `by` seconds of game time.
  void ShiftDestroyTimes(double by);
  /// Forgets every pending destroy and start (the engine's teardown).
  void ForgetPending();

 private:
  struct PendingDestroy {
    Ref<Object> object;
    Ref<Component> component;
    double due;
  };

  /// Takes the step of `event`, if any, and fires its hook.
  void Take(Component* c, LifeEvent event);
  /// Keeps the hook lists' run flag equal to live and started.
  void SyncLive(Component* c);
  void DestroyComponentNow(Component* c);
  /// OnCreated and OnEnabled as due, then queued for its start.
  void Activate(Component* c);
  /// Activates in execution order.
  void ActivateBatch(std::vector<Component*>& batch);
  /// OnDisabled when it should no longer be active.
  void Deactivate(Component* c);
  void CollectActivation(Object* o, bool parentActive, std::vector<Component*>& enable, std::vector<Component*>& disable);
  void ApplyDisable(std::vector<Component*>& disable);
  void ForgetPendingStart(Component* c);
  bool ShouldBeActive(const Component* c) const;
  void NotifyParentChanged(const std::vector<Object*>& moved, const std::vector<Object*>& parents);

  /// Vectors lent to one call at a time and kept with their buffers, so that
  /// builds, activations and destructions allocate no lists; calls that nest
  /// (hooks that build or destroy) borrow vectors of their own.
  template <class T>
  class ScratchPool {
   public:
    class Lease {
     public:
      explicit Lease(ScratchPool& pool) : _pool(pool), _v(pool.Take()) {}
      ~Lease() {
        _v->clear();
        _pool._free.push_back(_v);
      }
      Lease(const Lease&) = delete;
      Lease& operator=(const Lease&) = delete;
      std::vector<T>& operator*() { return *_v; }
      std::vector<T>* operator->() { return _v; }

     private:
      ScratchPool& _pool;
      std::vector<T>* _v;
    };

   private:
    std::vector<T>* Take() {
      if (_free.empty()) {
        _all.push_back(std::make_unique<std::vector<T>>());
        _free.reserve(_all.size());
        return _all.back().get();
      }
      std::vector<T>* v = _free.back();
      _free.pop_back();
      return v;
    }
    std::vector<std::unique_ptr<std::vector<T>>> _all;
    std::vector<std::vector<T>*> _free;
  };
  using ObjectScratch = ScratchPool<Object*>::Lease;
  using ComponentScratch = ScratchPool<Component*>::Lease;

  Engine& _engine;
  std::vector<std::unique_ptr<Object>>& _objects;
  FramePhases& _phases;
  Clock& _clock;
  ScratchPool<Object*> _objectScratch;
  ScratchPool<Component*> _componentScratch;
  std::vector<Component*> _pendingStarts;   // queued for OnStarted; blanked when forgotten
  std::vector<Component*> _startBatch;      // the pending starts one round carries out
  std::vector<PendingDestroy> _destroyQueue;
  std::vector<PendingDestroy> _dueScratch;  // the entries one destruction round carries out
  int _hierarchyEdits = 0;                  // open HierarchyEdit scopes
  // Re-parented during the open edit, and their old and new parents that
  // listen. Plain pointers: an object destroyed while the edit is open
  // leaves these lists first.
  std::vector<Object*> _editMoved, _editParents;
  uint32_t _editRound = 0;
  uint64_t _nextSeq = 1;
  uint64_t _nextObjectSeq = 1;
};

}  // namespace platform
