// The engine's side of objects and components (see Lifecycle.h for the
// states and the table). The frame loop itself is in Engine.cpp.
#include "platform/core/Lifecycle.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefetch.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

namespace {
void CollectTree(Object* o, std::vector<Object*>& out) {
  out.push_back(o);
  for (Object* c : o->Children()) CollectTree(c, out);
}

bool OrderLess(const Component* a, const Component* b) {
  if (a->ExecutionOrderCached() != b->ExecutionOrderCached()) return a->ExecutionOrderCached() < b->ExecutionOrderCached();
  return a->CreationSeq() < b->CreationSeq();
}

/// Sorts into execution order. Creation sequence numbers are unique, so the
/// order is total and a plain sort gives what a stable one would, without
/// the stable sort's buffer; batches mostly come in order already.
void SortByOrder(std::vector<Component*>& batch) {
  if (!std::is_sorted(batch.begin(), batch.end(), OrderLess)) std::sort(batch.begin(), batch.end(), OrderLess);
}
}  // namespace

Lifecycle::Lifecycle(Engine& engine, std::vector<std::unique_ptr<Object>>& objects, FramePhases& phases, Clock& clock)
    : _engine(engine), _objects(objects), _phases(phases), _clock(clock) {}

// ---- The table -------------------------------------------------------------------

LifeStep Lifecycle::Next(LifeState state, bool created, bool started, LifeEvent event) {
  using S = LifeState;
  using H = LifeHook;
  const LifeStep stay{state, H::None};
  switch (event) {
    case LifeEvent::Create:
      return state == S::New ? LifeStep{S::Idle, H::OnCreated} : stay;
    case LifeEvent::Enable:
      return state == S::Idle ? LifeStep{S::Live, H::OnEnabled} : stay;
    case LifeEvent::Disable:
      return state == S::Live ? LifeStep{S::Idle, H::OnDisabled} : stay;
    case LifeEvent::Start:
      return state == S::Live && !started ? LifeStep{S::Live, H::OnStarted} : stay;
    case LifeEvent::Kill:
      if (state == S::Live) return {S::Dying, H::OnDisabled};
      return state == S::New || state == S::Idle ? LifeStep{S::Dying, H::None} : stay;
    case LifeEvent::Bury:
      if (state == S::Gone) return stay;
      return {S::Gone, created && state != S::New ? H::OnDestroyed : H::None};
  }
  return stay;
}

void Lifecycle::Take(Component* c, LifeEvent event) {
  LifeRecord& r = c->_life;
  const LifeStep step = Next(r._state, r._created, r._started, event);
  r._state = step.to;
  switch (step.hook) {
    case LifeHook::None: break;
    case LifeHook::OnCreated:
      r._created = true;
      _engine.Guard(c, "OnCreated", [&] { c->OnCreated(); });
      break;
    case LifeHook::OnEnabled:
      SyncLive(c);
      _engine.Guard(c, "OnEnabled", [&] { c->OnEnabled(); });
      break;
    case LifeHook::OnDisabled:
      SyncLive(c);
      _engine.Guard(c, "OnDisabled", [&] { c->OnDisabled(); });
      break;
    case LifeHook::OnStarted:
      r._started = true;
      SyncLive(c);
      _engine.Guard(c, "OnStarted", [&] { c->OnStarted(); });
      break;
    case LifeHook::OnDestroyed:
      _engine.Guard(c, "OnDestroyed", [&] { c->OnDestroyed(); });
      break;
  }
}

void Lifecycle::SyncLive(Component* c) { _phases.SetLive(c, c->_life.Live() && c->_life._started); }

// ---- Objects and components ------------------------------------------------------

Object* Lifecycle::NewObject(std::string name, bool building) {
  auto o = std::unique_ptr<Object>(new Object());
  o->_name = std::move(name);
  o->_engine = &_engine;
  o->_building = building;
  o->_index = _objects.size();
  o->_seq = _nextObjectSeq++;
  Object* raw = o.get();
  _objects.push_back(std::move(o));
  return raw;
}

std::unique_ptr<Object> Lifecycle::NewDetachedObject(std::string name) {
  auto o = std::unique_ptr<Object>(new Object());
  o->_name = std::move(name);
  o->_building = true;
  return o;
}

void Lifecycle::OnAttached(Component* c) {
  c->_seq = _nextSeq++;
  c->_order = c->ExecutionOrder();
  _phases.Add(c);
  Object* o = c->_object;
  // Added to an object whose destruction is under way: it never lives.
  if (o->_building || !o->_activeInTree || o->_dying) return;
  Activate(c);
}

bool Lifecycle::ShouldBeActive(const Component* c) const {
  return c->_enabled && c->_object->_activeInTree && !c->_object->_building && !c->_life.Ending() &&
         !c->_object->_dying && c->IsAlive();
}

void Lifecycle::Activate(Component* c) {
  LifeRecord& r = c->_life;
  if (!c->IsAlive() || r.Ending() || c->_object->_dying) return;
  if (r._state == LifeState::New && c->_object->_activeInTree && !c->_object->_building)
    Take(c, LifeEvent::Create);
  if (ShouldBeActive(c) && !r.Live()) {
    Take(c, LifeEvent::Enable);
    if (!r._started && !r._startQueued) {
      r._startQueued = true;
      r._startSlot = static_cast<uint32_t>(_pendingStarts.size());
      _pendingStarts.push_back(c);
    }
  }
}

void Lifecycle::ActivateBatch(std::vector<Component*>& batch) {
  SortByOrder(batch);
  for (Component* c : batch) Activate(c);
}

void Lifecycle::Deactivate(Component* c) {
  if (c->_life.Live() && !ShouldBeActive(c)) Take(c, LifeEvent::Disable);
}

void Lifecycle::ApplyDisable(std::vector<Component*>& disable) {
  for (Component* c : disable) Deactivate(c);
}

void Lifecycle::CollectActivation(Object* o, bool parentActive, std::vector<Component*>& enable,
                               std::vector<Component*>& disable) {
  bool was = o->_activeInTree;
  bool now = parentActive && o->_activeFlag;
  o->_activeInTree = now;
  if (was == now) return;  // the subtree below keeps its state
  for (auto& c : o->_components) {
    if (now) enable.push_back(c.get());
    else {
      disable.push_back(c.get());
      ++c->_routineEpoch;  // deactivation stops hosted routines
    }
  }
  for (Object* child : o->_children) CollectActivation(child, now, enable, disable);
}

void Lifecycle::OnActiveChanged(Object* o) {
  if (o->_building) {
    o->_activeInTree = (!o->_parent || o->_parent->_activeInTree) && o->_activeFlag;
    return;
  }
  ComponentScratch enable(_componentScratch), disable(_componentScratch);
  bool parentActive = !o->_parent || o->_parent->_activeInTree;
  CollectActivation(o, parentActive, *enable, *disable);
  ApplyDisable(*disable);
  ActivateBatch(*enable);
}

void Lifecycle::OnParentChanged(Object* o, Object* oldParent) {
  Object* newParent = o->_parent;
  if (o->_building) {
    // Parts of a build hear nothing until FinishBuild.
    o->_activeInTree = o->_activeFlag && (!newParent || newParent->_activeInTree);
    return;
  }
  if (_hierarchyEdits > 0) {
    _editMoved.emplace_back(o);
    // Only parents with a component that listens need hearing of it.
    for (Object* p : {oldParent, newParent})
      if (p && (p->_componentHooks & Component::CHILDREN_HOOK)) _editParents.emplace_back(p);
    return;
  }
  NotifyParentChanged({o}, {oldParent, newParent});
}

void Lifecycle::EndHierarchyEdit() {
  if (_hierarchyEdits == 0 || --_hierarchyEdits > 0) return;
  std::vector<Object*> moved, parents;
  moved.swap(_editMoved);
  parents.swap(_editParents);
  NotifyParentChanged(moved, parents);
}

void Lifecycle::NotifyParentChanged(const std::vector<Object*>& moved, const std::vector<Object*>& parents) {
  std::vector<Component*> enable, disable;
  for (Object* o : moved) CollectActivation(o, !o->_parent || o->_parent->_activeInTree, enable, disable);
  ApplyDisable(disable);
  // Every object of the moved subtrees once, each subtree depth first. A
  // node met again heads a subtree that was walked whole already. Only the
  // objects with a component that listens are called.
  uint32_t round = ++_editRound;
  std::vector<Object*> tree, stack;
  for (Object* o : moved) {
    stack.push_back(o);
    while (!stack.empty()) {
      Object* t = stack.back();
      stack.pop_back();
      if (t->_editMark == round) continue;
      t->_editMark = round;
      if (t->_componentHooks & Component::PARENT_HOOK) tree.push_back(t);
      // Asked for now, read when popped (the line with the mark and the
      // children): a large subtree is scattered memory.
      for (auto c = t->_children.rbegin(); c != t->_children.rend(); ++c) {
        Prefetch(&(*c)->_editMark);
        stack.push_back(*c);
      }
    }
  }
  // Only the components that may listen are read, and those of the objects
  // a few places ahead are asked for (their list first, then themselves).
  constexpr size_t FAR = 8, NEAR = 4;
  auto mayListen = [](const Object* t, size_t i) {
    return t->_components.size() > 32 || t->_parentListeners >> i & 1u;
  };
  for (size_t k = 0; k < tree.size(); ++k) {
    if (k + FAR < tree.size()) Prefetch(tree[k + FAR]->_components.data());
    if (k + NEAR < tree.size()) {
      const Object* ahead = tree[k + NEAR];
      for (size_t i = 0; i < ahead->_components.size(); ++i)
        if (mayListen(ahead, i)) Prefetch(ahead->_components[i].get());
    }
    Object* t = tree[k];
    for (size_t i = 0; i < t->_components.size(); ++i) {
      if (!mayListen(t, i)) continue;
      Component* c = t->_components[i].get();
      if (!(c->_hooks & Component::PARENT_HOOK)) continue;  // its class does not listen
      _engine.Guard(c, "OnParentChanged", [&] { c->OnParentChanged(); });
    }
  }
  ActivateBatch(enable);
  round = ++_editRound;
  for (Object* p : parents) {
    if (!p || !(p->_componentHooks & Component::CHILDREN_HOOK)) continue;
    if (p->_building || !p->IsAlive() || p->_editMark == round) continue;
    p->_editMark = round;
    for (size_t i = 0; i < p->_components.size(); ++i) {
      Component* c = p->_components[i].get();
      if (c->_life.State() == LifeState::Gone || !(c->_hooks & Component::CHILDREN_HOOK)) continue;
      _engine.Guard(c, "OnChildrenChanged", [&] { c->OnChildrenChanged(); });
    }
  }
}

void Lifecycle::NotifyEnabledChanged(Component* c) {
  if (c->_object->_building) return;
  if (ShouldBeActive(c)) Activate(c);
  else Deactivate(c);
}

void Lifecycle::FinishBuild(std::span<Object* const> roots) {
  ObjectScratch tree(_objectScratch);
  for (Object* r : roots) CollectTree(r, *tree);
  for (Object* o : *tree) o->_building = false;
  ComponentScratch batch(_componentScratch);
  for (Object* o : *tree) {
    o->_activeInTree = o->_activeFlag && (!o->_parent || o->_parent->_activeInTree);
    if (!o->_activeInTree) continue;
    for (auto& c : o->_components) batch->push_back(c.get());
  }
  ActivateBatch(*batch);
  // The new roots' parents hear about their new children.
  for (Object* r : roots) {
    Object* p = r->_parent;
    if (!p || !p->IsAlive()) continue;
    for (size_t i = 0; i < p->_components.size(); ++i) {
      Component* c = p->_components[i].get();
      _engine.Guard(c, "OnChildrenChanged", [&] { c->OnChildrenChanged(); });
    }
  }
}

void Lifecycle::RequestDestroy(Object* o, float delay) {
  if (!o || !o->IsAlive()) return;
  if (delay <= 0) o->_destroyRequested = true;
  _destroyQueue.push_back({Ref<Object>(o), Ref<Component>(), _clock.Now() + std::max(0.0f, delay)});
}

void Lifecycle::RequestDestroy(Component* c, float delay) {
  if (!c || !c->IsAlive()) return;
  if (delay <= 0) c->_life._destroyRequested = true;
  _destroyQueue.push_back({Ref<Object>(), Ref<Component>(c), _clock.Now() + std::max(0.0f, delay)});
}

void Lifecycle::DestructionPoint(double time) {
  // Requests made by the hooks run here are carried out in further rounds.
  for (int rounds = 0; rounds < 64 && !_destroyQueue.empty(); ++rounds) {
    double now = time + 1e-9;
    size_t keep = 0;
    for (size_t i = 0; i < _destroyQueue.size(); ++i) {
      PendingDestroy& d = _destroyQueue[i];
      if (d.due <= now) _dueScratch.push_back(std::move(d));
      else if (keep++ != i) _destroyQueue[keep - 1] = std::move(d);
    }
    _destroyQueue.erase(_destroyQueue.begin() + static_cast<std::ptrdiff_t>(keep), _destroyQueue.end());
    if (_dueScratch.empty()) break;
    for (auto& d : _dueScratch) {
      if (Object* o = d.object.Get()) DestroyObjectNow(o);
      else if (Component* c = d.component.Get()) DestroyComponentNow(c);
    }
    _dueScratch.clear();
  }
}

void Lifecycle::ForgetPendingStart(Component* c) {
  LifeRecord& r = c->_life;
  if (!r._startQueued) return;
  r._startQueued = false;
  // Blanked in place: tearing down many components that never started stays
  // linear. The slot may be stale (its batch is running): then it is not c's.
  if (r._startSlot < _pendingStarts.size() && _pendingStarts[r._startSlot] == c) _pendingStarts[r._startSlot] = nullptr;
}

void Lifecycle::DestroyObjectNow(Object* root) {
  ObjectScratch scratch(_objectScratch);
  std::vector<Object*>& tree = *scratch;
  CollectTree(root, tree);
  // From here on nothing joins or leaves the tree (SetParent refuses), no
  // component in it comes back to life and none of it can host a routine.
  for (Object* o : tree) {
    o->_destroyRequested = true;
    o->_dying = true;
  }
  if (_hierarchyEdits > 0) {
    // Freed below: an open edit forgets them.
    auto dying = [](const Object* o) { return o->_dying; };
    std::erase_if(_editMoved, dying);
    std::erase_if(_editParents, dying);
  }
  for (Object* o : tree)
    for (size_t i = 0; i < o->_components.size(); ++i) {
      Component* c = o->_components[i].get();
      ++c->_routineEpoch;
      Take(c, LifeEvent::Kill);
    }
  for (Object* o : tree)
    for (size_t i = 0; i < o->_components.size(); ++i) Take(o->_components[i].get(), LifeEvent::Bury);
  Object* parent = root->_parent;
  if (parent) {
    auto& siblings = parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), root), siblings.end());
    root->_parent = nullptr;
    root->MarkWorldStale();
  }
  for (Object* o : tree) {
    for (auto& c : o->_components) {
      _phases.Remove(c.get());
      ForgetPendingStart(c.get());
      c->MarkDead();
    }
    o->MarkDestroyed();
  }
  if (parent && parent->IsAlive() && !parent->_destroyRequested) {
    for (size_t i = 0; i < parent->_components.size(); ++i) {
      Component* c = parent->_components[i].get();
      _engine.Guard(c, "OnChildrenChanged", [&] { c->OnChildrenChanged(); });
    }
  }
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    Object* o = *it;
    size_t idx = o->_index;
    std::unique_ptr<Object> owned = std::move(_objects[idx]);
    if (idx != _objects.size() - 1) {
      _objects[idx] = std::move(_objects.back());
      _objects[idx]->_index = idx;
    }
    _objects.pop_back();
    owned.reset();
  }
}

void Lifecycle::DestroyComponentNow(Component* c) {
  Object* o = c->_object;
  ++c->_routineEpoch;
  Take(c, LifeEvent::Kill);
  Take(c, LifeEvent::Bury);
  _phases.Remove(c);
  ForgetPendingStart(c);
  c->MarkDead();
  auto& list = o->_components;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == c) { list.erase(it); break; }
  }
  o->_parentListeners = ~0u;  // the slots moved up
}

// ---- Phases ---------------------------------------------------------------------

void Lifecycle::RunPendingStarts() {
  while (!_pendingStarts.empty()) {
    // The batch keeps its buffer from round to round; starts cannot nest.
    _startBatch.clear();
    _startBatch.swap(_pendingStarts);
    _startBatch.erase(std::remove(_startBatch.begin(), _startBatch.end(), nullptr), _startBatch.end());
    SortByOrder(_startBatch);
    // Components destroyed while queued were blanked; ones destroyed while
    // this batch runs are checked by their flags (their memory lives until
    // the next destruction point, and the batch never outlives one).
    for (Component* c : _startBatch) {
      c->_life._startQueued = false;
      Take(c, LifeEvent::Start);
    }
  }
  _startBatch.clear();
}

void Lifecycle::RunPhase(Hook hook) {
  switch (hook) {
    case Hook::PhysicsStep:
      _phases.Run(hook, [&](Component* c) { _engine.Guard(c, "OnPhysicsStep", [&] { c->OnPhysicsStep(); }); });
      break;
    case Hook::FrameUpdate:
      _phases.Run(hook, [&](Component* c) { _engine.Guard(c, "OnFrameUpdate", [&] { c->OnFrameUpdate(); }); });
      break;
    case Hook::AfterUpdate:
      _phases.Run(hook, [&](Component* c) { _engine.Guard(c, "OnAfterUpdate", [&] { c->OnAfterUpdate(); }); });
      break;
  }
}

}  // namespace platform

namespace platform {

void Lifecycle::ShiftDestroyTimes(double by) {
  for (PendingDestroy& d : _destroyQueue) d.due += by;
}

void Lifecycle::ForgetPending() {
  _destroyQueue.clear();
  _pendingStarts.clear();
}

}  // namespace platform
