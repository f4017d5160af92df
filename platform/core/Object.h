#pragma once
// An object of the scene: name, active flag, layer, persistence, hide flags,
// a transform (local position, rotation, scale; world values derived through
// the parent chain), ordered children and an ordered list of components.
//
// World values are cached: a change of the local transform or the parent
// marks the object and its descendants stale (a walk that stops at nodes
// already stale, so a stale node's descendants are always stale too), and
// the first read composes the object's world pose from its parent's, once.
// Reading a world value is O(1) when nothing above changed, and marking
// touches each node at most once between two reads.
//
// Objects are created through the running engine (Object::Create,
// Object::CreateFrom) and owned by it. Destroying is a request carried out
// at the next destruction point; raw pointers stay valid until then, and
// Ref<Object> reads absent after it.

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Prefetch.h"
#include "platform/core/Ref.h"

namespace platform {

class Object;
class Template;

/// Told when a watched object's world pose goes stale (a change of the
/// object or of an ancestor) or its layer changes. The physics world
/// watches the objects its bodies and colliders sit on, so that each step
/// it synchronises only what changed. Called in the middle of the change:
/// note it, read nothing back. Between two calls the watcher must read the
/// object's world pose (so that it is fresh again), or arm the object
/// (Object::ArmWatcher), to hear of the next one.
class ObjectWatcher {
 public:
  /// `origin` is the object whose change it is: `object` itself (its own
  /// transform or layer) or the ancestor whose transform changed.
  virtual void OnObjectChanged(Object& object, const Object& origin) = 0;

 protected:
  ~ObjectWatcher() = default;
};

/// What a spawner hands to the objects it makes: Prepare runs on a new
/// instance once it is assembled and before any of its components hears of
/// it (OnCreated), so that they have it from their first hook on.
class BuildPrep {
 public:
  virtual void Prepare(Object& root) = 0;

 protected:
  ~BuildPrep() = default;
};

/// dynamic_cast<T*>(c) for a component, with the answer for c's class
/// remembered (it depends on the class alone): lookups mostly pass over
/// components of other classes, and each such pass costs a comparison
/// instead of a walk of the class hierarchy.
namespace detail {
/// The classes last asked about, for one T, and whether each is a T.
struct CastCache {
  static constexpr int SIZE = 8;
  const std::type_info* classes[SIZE] = {};
  bool isT[SIZE] = {};
  int next = 0;
};
}  // namespace detail

template <class T>
T* ComponentCast(Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else {
    using Cache = detail::CastCache;
    thread_local Cache cache;
    if (!c) return nullptr;
    const std::type_info* cls = &typeid(*c);
    for (int i = 0; i < Cache::SIZE; ++i) {
      if (cache.classes[i] != cls) continue;
      if (!cache.isT[i]) return nullptr;
      if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
      else return dynamic_cast<T*>(c);
    }
    T* t = dynamic_cast<T*>(c);
    cache.classes[cache.next] = cls;
    cache.isT[cache.next] = t != nullptr;
    cache.next = (cache.next + 1) % Cache::SIZE;
    return t;
  }
}

class Object final : public Lifetime {
 public:
  ~Object() override;

  // ---- Creation and destruction (on the running engine) -------------------
  /// A new, active, empty object at the top of the hierarchy.
  static Object* Create(std::string name);
  /// An instance of a template, named after it with "(Clone)" appended.
  /// Lifecycle hooks of all its components run before this returns.
  static Object* CreateFrom(const Template& tmpl, Object* parent = nullptr);
  static Object* CreateFrom(const Template& tmpl, Vec3 position, Quat rotation, Object* parent = nullptr);
  /// The same, with `prep` called on the new instance before any of its
  /// hooks run.
  static Object* CreateFrom(const Template& tmpl, Object* parent, BuildPrep& prep);
  static Object* CreateFrom(const Template& tmpl, Vec3 position, Quat rotation, Object* parent, BuildPrep& prep);
  /// A copy of a live object and its descendants ("(Clone)" appended): every
  /// registered field is copied, references inside the copied tree remapped.
  static Object* CreateFrom(const Object& original, Object* parent = nullptr);
  /// Requests destruction of the object and its descendants at the first
  /// destruction point after `delay` game seconds. While it is carried out
  /// (the disabled and destroyed hooks), nothing in the tree can be enabled
  /// again, host a new routine or move, and a component added there never
  /// gets a hook.
  static void Destroy(Object* object, float delay = 0);
  static void Destroy(Component* component, float delay = 0);

  // ---- Identity and flags --------------------------------------------------
  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  bool ActiveFlag() const { return _activeFlag; }
  /// Itself and all ancestors active.
  bool ActiveInTree() const { return _activeInTree; }
  /// Activates or deactivates; hooks of affected components run before return.
  void SetActive(bool active);
  int Layer() const { return _layer; }
  void SetLayer(int layer) {
    if (layer == _layer) return;
    _layer = layer;
    if (_watcher) _watcher->OnObjectChanged(*this, *this);
  }
  /// Persistent top-level objects survive scene loads (with their children).
  bool Persistent() const { return _persistent; }
  void SetPersistent(bool persistent) { _persistent = persistent; }
  /// Hidden from listings of the scene (recorded only: the engine lists
  /// nothing it would hide); the service objects of the library are hidden.
  bool Hidden() const { return _hidden; }
  void SetHidden(bool hidden) { _hidden = hidden; }
  bool DestroyRequested() const { return _destroyRequested; }
  /// Its destruction (with its whole subtree) is being carried out now.
  bool Dying() const { return _dying; }
  /// Being assembled by an instancer (no hooks yet).
  bool Building() const { return _building; }
  /// Creation order among the engine's objects.
  uint64_t CreationSeq() const { return _seq; }

  // ---- Transform -----------------------------------------------------------
  Vec3 LocalPosition() const { return _localPosition; }
  /// Writing the value already there (bit for bit) changes nothing: no
  /// stamp, no stale world pose, no watcher told.
  void SetLocalPosition(Vec3 p) {
    if (Same(p, _localPosition)) return;
    _localPosition = p;
    Touch();
  }
  /// SetLocalPosition without a word to this object's own watcher (the
  /// watchers below it hear as usual): for the one that moves it, the
  /// physics write-back. A moved object without children is only marked,
  /// in place.
  void SetLocalPositionUnheard(Vec3 p) {
    if (Same(p, _localPosition)) return;
    _localPosition = p;
    ++_stamp;
    if (_worldStale && !_armed) return;
    if (_children.empty()) {
      _worldStale = true;
      _armed = false;
      return;
    }
    ObjectWatcher* watcher = _watcher;
    _watcher = nullptr;
    MarkWorldStale();
    _watcher = watcher;
  }
  Quat LocalRotation() const { return _localRotation; }
  void SetLocalRotation(Quat q) {
    if (Same(q, _localRotation)) return;
    _localRotation = q;
    Touch();
  }
  Vec3 LocalScale() const { return _localScale; }
  void SetLocalScale(Vec3 s) {
    if (Same(s, _localScale)) return;
    _localScale = s;
    Touch();
  }
  /// World position.
  Vec3 Position() const {
    const Object& w = World();
    return w._parent ? w._position : w._localPosition;
  }
  void SetPosition(Vec3 p);
  /// World rotation.
  Quat Rotation() const {
    const Object& w = World();
    return w._parent ? w._worldRotation : w._localRotation;
  }
  void SetRotation(Quat q);
  /// World scale (product of local scales along the chain).
  Vec3 WorldScale() const {
    const Object& w = World();
    return w._parent ? w._worldScale : w._localScale;
  }
  /// World angle about z in degrees.
  float ZAngle() const { return Rotation().ZAngle(); }
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  /// Unit x axis of the object in world space.
  Vec3 Right() const { return Rotation() * Vec3{1, 0, 0}; }
  /// Increases whenever this object's local transform changes.
  uint32_t TransformStamp() const { return _stamp; }
  /// Changes whenever this object's world pose is composed again after a
  /// change of the object or of an ancestor (so it may differ with equal
  /// values, but never stays the same across a change).
  uint32_t WorldStamp() const { return World()._worldStamp; }

  /// Asks for the memory a change or read of the transform touches, ahead
  /// of a pass over many objects.
  void PrefetchTransform() const {
    Prefetch(&_parent);
    Prefetch(&_children + 1);
  }

  /// For the watcher: the next change of this object, or of an ancestor
  /// below `stop` (exclusive; nullptr: any ancestor), is told as if the
  /// world pose had been read, without composing it (a shape that rides on
  /// a moving carrier needs no pose of its own to hear that it moved within
  /// it). Telling the change disarms the object; the watcher may arm it
  /// again while it is told.
  void ArmWatcher(const Object* stop) const {
    if (!_worldStale || _armed) return;
    _armed = true;
    // Mostly the parent is the stop or armed already (its own shape armed it).
    if (const Object* p = _parent; p && p != stop && p->_worldStale && !p->_armed) p->ArmStalePath(stop);
  }
  /// The one watcher of this object, or nullptr (see ObjectWatcher).
  ObjectWatcher* Watcher() const { return _watcher; }
  void SetWatcher(ObjectWatcher* watcher) { _watcher = watcher; }

  // ---- Hierarchy -----------------------------------------------------------
  Object* Parent() const { return _parent; }
  /// Re-parents (nullptr: to the top). Keeps the world pose by default. The
  /// old and the new parent's components are told their children changed.
  /// Refused (with an error) while this object or the new parent is in the
  /// middle of being destroyed: the set of objects a destruction takes is
  /// fixed when it is carried out. Inside a HierarchyEdit the hooks wait for
  /// the end of the edit.
  void SetParent(Object* parent, bool keepWorldPose = true);
  Object* Root();
  size_t ChildCount() const { return _children.size(); }
  Object* Child(size_t i) const { return _children[i]; }
  const std::vector<Object*>& Children() const { return _children; }
  bool IsDescendantOf(const Object* ancestor) const;
  /// The first child with this name, or nullptr.
  Object* FindChild(std::string_view name) const;

  // ---- Components ----------------------------------------------------------
  /// Adds a component; on an active object OnCreated and OnEnabled run
  /// before this returns.
  template <class T, class... Args>
  T* Add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    static_cast<Component*>(raw)->_hooks = Component::HooksOf<T>();
    Attach(std::move(c));
    return raw;
  }
  /// Adds a component made elsewhere (the type registry's factories); `type`
  /// is its registered type when the caller knows it (saves looking it up).
  Component* Add(std::unique_ptr<Component> component, const TypeInfo* type = nullptr) {
    return Attach(std::move(component), type);
  }

  template <class T>
  T* Find() const {
    for (const auto& c : _components)
      if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void FindAll(std::vector<T*>& out) const {
    for (const auto& c : _components) if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
  }
  /// On this object or its nearest ancestor that has one.
  template <class T>
  T* FindInAncestors() const {
    for (const Object* o = this; o; o = o->_parent) if (T* t = o->Find<T>()) return t;
    return nullptr;
  }
  /// On this object or its descendants, depth first.
  template <class T>
  T* FindInSubtree(bool includeInactive = false) const {
    if (!includeInactive && !_activeInTree) return nullptr;
    if (T* t = Find<T>()) return t;
    for (Object* child : _children) if (T* t = child->FindInSubtree<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void FindAllInSubtree(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !_activeInTree) return;
    FindAll<T>(out);
    for (Object* child : _children) child->FindAllInSubtree<T>(out, includeInactive);
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
  /// Calls the operation on every component of this object that has it.
  /// Returns false when none has it.
  bool CallOperation(std::string_view name, const std::string& arg = {});

 private:
  friend class Lifecycle;
  friend class HierarchyEdit;
  friend class TemplateInstancer;
  friend class Component;
  friend class RoutineScheduler;
  Object() = default;
  Component* Attach(std::unique_ptr<Component> component, const TypeInfo* type = nullptr);
  /// `o` is a descendant of this object.
  bool HasInSubtree(const Object* o) const;
  template <class V>
  static bool Same(const V& a, const V& b) { return std::memcmp(&a, &b, sizeof(V)) == 0; }
  void Touch() {
    ++_stamp;
    if (!_worldStale || _armed) MarkWorldStale();
  }
  /// Marks this object and its descendants stale and tells their watchers
  /// (stops at stale ones that are not armed).
  void MarkWorldStale();
  /// Arms this stale object and its stale ancestors below `stop` up to one
  /// that is fresh or armed, so that a walk from any of them reaches it.
  void ArmStalePath(const Object* stop) const;
  /// This object with its world pose composed.
  const Object& World() const {
    if (_worldStale) {
      // At the top the world pose is the local one: only the stamp moves.
      if (_parent) {
        ComposeWorld();
      } else {
        ++_worldStamp;
        _worldStale = false;
      }
    }
    return *this;
  }
  void ComposeWorld() const;
  void MarkDestroyed() { MarkDead(); }

  // What a change of the transform and a read of the world pose touch
  // comes first, side by side: the physics step changes and reads
  // thousands of objects, and most of them are at the top of the
  // hierarchy, where the world pose is the local one. Such an object keeps
  // no copy of it (the world fields below are used under a parent only),
  // so a turn touches one or two cache lines and a move or a read of the
  // pose two, children's count included.
  Object* _parent = nullptr;
  Quat _localRotation;
  uint32_t _stamp = 0;
  mutable bool _worldStale = true;  // the world fields (under a parent) and _worldStamp are out of date
  // Its watcher, or one below, waits for the next change although the
  // object is stale (ArmWatcher): the stale walk, which stops at stale
  // objects that are not armed, goes on through it. Arming marks the stale
  // ancestors below the armer's stop too, so a walk from any of them reaches
  // every armed object; the walk disarms what it visits (parents before
  // children, so a watcher that arms again while told marks its path anew).
  mutable bool _armed = false;
  Vec3 _localPosition;
  mutable uint32_t _worldStamp = 0;
  ObjectWatcher* _watcher = nullptr;
  Vec3 _localScale{1, 1, 1};
  int _layer = 0;
  std::vector<Object*> _children;
  // The cached world pose under a parent, valid unless _worldStale.
  mutable Vec3 _position;
  mutable Quat _worldRotation;
  mutable Vec3 _worldScale{1, 1, 1};
  uint32_t _editMark = 0;  // the engine's edit round that last visited it
  // Bit i: component i may implement OnParentChanged (all bits once a
  // component goes; past the 32nd component every one is looked at).
  uint32_t _parentListeners = 0;
  bool _activeFlag = true;
  bool _activeInTree = true;
  bool _building = false;  // being assembled by an instancer; no hooks yet
  bool _dying = false;     // its destruction is being carried out
  bool _destroyRequested = false;
  bool _persistent = false;
  // The hook bits of every component ever attached (a component that goes
  // leaves its bits): re-parenting skips objects none of whose components
  // listen without reading the components.
  uint8_t _componentHooks = 0;
  std::vector<std::unique_ptr<Component>> _components;
  std::string _name;
  Engine* _engine = nullptr;
  bool _hidden = false;
  size_t _index = 0;  // slot in the engine's object list
  uint64_t _seq = 0;  // creation order
};

}  // namespace platform
