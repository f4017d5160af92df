#pragma once
// Base of every component. Lifecycle hooks, in the order the engine calls
// them (frame-loop steps as numbered in Engine.h):
//
//   OnCreated      once, when the component is added to an object active in
//                  the hierarchy, or when its object first becomes active
//   OnEnabled      each time it becomes active-and-enabled
//   OnStarted      once, before its first physics step or frame update,
//                  whichever comes first (step 3 or step 5)
//   OnPhysicsStep  once per fixed physics step while active-and-enabled (step 3)
//   OnContactBegin / OnTriggerBegin  after the world step that found them (step 3)
//   OnFrameUpdate  once per frame (step 5)
//   OnAfterUpdate  once per frame, after all frame updates (step 8)
//   OnDisabled     each time it stops being active-and-enabled (disable,
//                  deactivation, destruction, scene unload)
//   OnDestroyed    once, when it is really destroyed (a destruction point)
//
// Also: OnChildrenChanged when a child is added to or removed from the
// object, OnParentChanged when the object or an ancestor is re-parented, and
// the pointer notifications of the UI kit.
//
// Within a phase components run in ascending ExecutionOrder(), ties in
// creation order. Objects created together (a scene load, a template
// instance) get OnCreated then OnEnabled per component in that same order.
//
// Routine resumption points: see Routine.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Contact.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {

class Engine;
class FramePhases;
class Object;
struct TypeInfo;

/// The per-frame hooks, as the frame loop keeps them (FramePhases.h).
enum class Hook : uint8_t { PhysicsStep = 0, FrameUpdate = 1, AfterUpdate = 2 };
constexpr int HOOK_COUNT = 3;

class Component : public Lifetime {
 public:
  Component() = default;
  ~Component() override = default;

  /// The object this component is on; valid until the component is destroyed.
  Object* GetObject() const { return _object; }
  bool Enabled() const { return _enabled; }
  /// Enables or disables this component; hooks run before the call returns.
  void SetEnabled(bool enabled);
  /// Enabled, and its object active in the hierarchy.
  bool IsActive() const { return _life.Live(); }
  /// Ascending order of calls in every phase (default 0).
  virtual int ExecutionOrder() const { return 0; }

  /// Starts a routine hosted by this component. Logs an error and starts
  /// nothing when the object is inactive or the component is being destroyed.
  bool StartRoutine(Routine routine);
  /// Stops every routine this component hosts.
  void StopAllRoutines() { ++_routineEpoch; }

  /// Calls a registered operation of this component by name. Returns false
  /// when this component's type has no such operation.
  bool CallOperation(std::string_view name, const std::string& arg = {});
  /// The registered type of this component, or nullptr.
  const TypeInfo* Type() const { return _type; }
  /// The registered type name, or "Component".
  std::string_view TypeName() const;

  bool DestroyRequested() const { return _life.DestroyRequested(); }
  /// Where it is in its life (Lifecycle.h).
  const LifeRecord& Life() const { return _life; }
  int ExecutionOrderCached() const { return _order; }
  uint64_t CreationSeq() const { return _seq; }

  /// Bit (1 << Hook) set for each per-frame hook that class C overrides
  /// (found at compile time: the hook named through C is Component's own
  /// unless C or a base between declares it).
  template <class C>
  static constexpr uint8_t HooksOf() {
    static_assert(std::is_base_of_v<Component, C>);
    return static_cast<uint8_t>((DeclaresOnPhysicsStep<C> ? 1u << 0 : 0u) |
                                (DeclaresOnFrameUpdate<C> ? 1u << 1 : 0u) |
                                (DeclaresOnAfterUpdate<C> ? 1u << 2 : 0u) |
                                (DeclaresOnParentChanged<C> ? PARENT_HOOK : 0u) |
                                (DeclaresOnChildrenChanged<C> ? CHILDREN_HOOK : 0u));
  }
  /// Bits of OnParentChanged and OnChildrenChanged in the same set:
  /// re-parenting a large subtree calls only the components that listen.
  static constexpr uint8_t PARENT_HOOK = 1u << 3;
  static constexpr uint8_t CHILDREN_HOOK = 1u << 4;
  /// Every hook: a component whose class is unknown is called in every phase.
  static constexpr uint8_t ALL_HOOKS = 7 | PARENT_HOOK | CHILDREN_HOOK;

 protected:
  virtual void OnCreated() {}
  virtual void OnEnabled() {}
  virtual void OnStarted() {}
  virtual void OnPhysicsStep() {}
  virtual void OnFrameUpdate() {}
  virtual void OnAfterUpdate() {}
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}
  virtual void OnChildrenChanged() {}
  virtual void OnParentChanged() {}
  virtual void OnContactBegin(const Contact&) {}
  virtual void OnTriggerBegin(const TriggerContact&) {}

 public:
  // Pointer notifications of the UI kit, delivered to the top-most element
  // under the pointer.
  virtual void OnPointerEnter(const PointerEvent&) {}
  virtual void OnPointerExit(const PointerEvent&) {}
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnScroll(const PointerEvent&, float /*wheel*/) {}

 private:
  friend class Lifecycle;
  friend class FramePhases;
  friend class Object;
  friend class RoutineScheduler;
  friend class ContactDispatch;

  // Hook detection: true unless the name found through C is Component's own
  // (an override declared protected or private is not even accessible here,
  // which makes the requirement fail and counts as declared).
#define ZK_DECLARES_HOOK(Hook)                                                             \
  template <class C>                                                                       \
  static constexpr bool Declares##Hook =                                                   \
      !requires { requires std::is_same_v<decltype(&C::Hook), void (Component::*)()>; };
  ZK_DECLARES_HOOK(OnPhysicsStep)
  ZK_DECLARES_HOOK(OnFrameUpdate)
  ZK_DECLARES_HOOK(OnAfterUpdate)
  ZK_DECLARES_HOOK(OnParentChanged)
  ZK_DECLARES_HOOK(OnChildrenChanged)
#undef ZK_DECLARES_HOOK
  static constexpr uint8_t HOOKS_UNKNOWN = 0x80;

  Object* _object = nullptr;
  const TypeInfo* _type = nullptr;
  uint64_t _seq = 0;           // creation order
  int _order = 0;              // cached ExecutionOrder()
  uint32_t _routineEpoch = 0;  // bumped to stop hosted routines
  uint32_t _hookSlot[HOOK_COUNT] = {};  // its slots in the frame loop's hook lists
  uint8_t _hooks = HOOKS_UNKNOWN;       // bits of the hooks its class implements
  bool _enabled = true;                 // its own switch (SetEnabled)
  LifeRecord _life;                     // written by the Lifecycle alone

 public:
  // Called by the engine and by facilities that dispatch callbacks.
  void DispatchContact(const Contact& c) { OnContactBegin(c); }
  void DispatchTrigger(const TriggerContact& c) { OnTriggerBegin(c); }
};

}  // namespace platform
