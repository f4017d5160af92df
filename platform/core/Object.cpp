#include "platform/core/Object.h"

#include <algorithm>
#include <iterator>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

Object::~Object() = default;

Object* Object::Create(std::string name) {
  Engine* e = Engine::Current();
  assert(e && "Object::Create needs a running engine");
  if (!e) return nullptr;
  return e->NewObject(std::move(name), false);
}

Object* Object::CreateFrom(const Template& tmpl, Object* parent) {
  return TemplateInstancer::CreateFrom(tmpl, parent, nullptr, nullptr);
}

Object* Object::CreateFrom(const Template& tmpl, Vec3 position, Quat rotation, Object* parent) {
  return TemplateInstancer::CreateFrom(tmpl, parent, &position, &rotation);
}

Object* Object::CreateFrom(const Template& tmpl, Object* parent, BuildPrep& prep) {
  return TemplateInstancer::CreateFrom(tmpl, parent, nullptr, nullptr, &prep);
}

Object* Object::CreateFrom(const Template& tmpl, Vec3 position, Quat rotation, Object* parent, BuildPrep& prep) {
  return TemplateInstancer::CreateFrom(tmpl, parent, &position, &rotation, &prep);
}

Object* Object::CreateFrom(const Object& original, Object* parent) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  Object* root = TemplateInstancer::CopyTree(*e, original, false);
  root->SetName(original.Name() + "(Clone)");
  root->SetLocalPosition(original.Position());
  root->SetLocalRotation(original.Rotation());
  root->SetLocalScale(original.WorldScale());
  if (parent) root->SetParent(parent, true);
  e->FinishBuild(root);
  return root;
}

void Object::Destroy(Object* object, float delay) {
  if (object && object->_engine) object->_engine->RequestDestroy(object, delay);
}

void Object::Destroy(Component* component, float delay) {
  if (component && component->GetObject()) component->GetObject()->_engine->RequestDestroy(component, delay);
}

void Object::SetActive(bool active) {
  if (_activeFlag == active) return;
  _activeFlag = active;
  if (_engine) _engine->OnActiveChanged(this);
  else _activeInTree = active && (!_parent || _parent->_activeInTree);  // a template's prototype
}

void Object::SetPosition(Vec3 p) { SetLocalPosition(_parent ? _parent->InverseTransformPoint(p) : p); }

void Object::SetRotation(Quat q) { SetLocalRotation(_parent ? (_parent->Rotation().Inverse() * q).Normalized() : q); }

Vec3 Object::TransformPoint(Vec3 local) const { return Position() + Rotation() * Vec3::Scale(WorldScale(), local); }

Vec3 Object::InverseTransformPoint(Vec3 world) const {
  Vec3 v = Rotation().Inverse() * (world - Position());
  Vec3 s = WorldScale();
  return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

void Object::MarkWorldStale() {
  // The children are marked here, without the stack: most objects that move
  // have a few children and no grandchildren. Deeper parts are marked
  // iteratively, since hierarchies can be deep (a clump grown as a chain).
  // The stack is shared and kept between calls (a watcher that marks again
  // works above this call's part of it), so marking allocates nothing.
  // Whether an object is visited depends on its own flags alone (a watcher
  // arms only the object it is told of and that object's ancestors, all
  // visited before it), so the order of the visits is no part of the result.
  _worldStale = true;
  _armed = false;  // a watcher that wants the next change too arms it again
  if (_watcher) _watcher->OnObjectChanged(*this, *this);
  for (size_t i = 0; i < _children.size(); ++i) {
    Object* c = _children[i];
    if (c->_worldStale && !c->_armed) continue;  // its descendants are stale already, none armed
    c->_worldStale = true;
    c->_armed = false;
    if (c->_watcher) c->_watcher->OnObjectChanged(*c, *this);
    if (c->_children.empty()) continue;
    thread_local std::vector<Object*> stack;
    const size_t base = stack.size();
    stack.insert(stack.end(), c->_children.begin(), c->_children.end());
    while (stack.size() > base) {
      Object* o = stack.back();
      stack.pop_back();
      if (o->_worldStale && !o->_armed) continue;
      o->_worldStale = true;
      o->_armed = false;
      if (o->_watcher) o->_watcher->OnObjectChanged(*o, *this);
      stack.insert(stack.end(), o->_children.begin(), o->_children.end());
    }
  }
}

void Object::ArmStalePath(const Object* stop) const {
  for (const Object* o = this; o && o != stop && o->_worldStale && !o->_armed; o = o->_parent) o->_armed = true;
}

void Object::ComposeWorld() const {
  // Under a parent: the parent's TransformPoint, rotation product and scale
  // product, in that order, so cached values equal composed ones. At the
  // top the world pose is the local one, read from the local fields.
  auto compose = [](const Object* o) {
    if (const Object* p = o->_parent) {
      const Vec3 position = p->Position(), scale = p->WorldScale();
      const Quat rotation = p->Rotation();
      o->_position = position + rotation * Vec3::Scale(scale, o->_localPosition);
      o->_worldRotation = rotation * o->_localRotation;
      o->_worldScale = Vec3::Scale(scale, o->_localScale);
    }
    ++o->_worldStamp;
    o->_worldStale = false;
  };
  // Mostly only this object is stale (it moved, its parent did not).
  if (!_parent || !_parent->_worldStale) {
    compose(this);
    return;
  }
  // The stale ancestors, nearest first, are composed from the top down.
  const Object* chain[64];
  size_t n = 0;
  std::vector<const Object*> deep;
  for (const Object* o = this; o && o->_worldStale; o = o->_parent) {
    if (n < std::size(chain)) chain[n++] = o;
    else deep.push_back(o);
  }
  for (auto it = deep.rbegin(); it != deep.rend(); ++it) compose(*it);
  while (n > 0) compose(chain[--n]);
}

void Object::SetParent(Object* parent, bool keepWorldPose) {
  if (parent == _parent) return;
  if (_dying || (parent && parent->_dying)) {
    Log::Error("SetParent: \"" + _name + "\" cannot move" +
               (_dying ? std::string(": it is being destroyed")
                       : " under \"" + parent->_name + "\", which is being destroyed"));
    return;
  }
  if (parent && (parent == this || HasInSubtree(parent))) {
    Log::Error("SetParent: \"" + _name + "\" cannot become a child of its own descendant");
    return;
  }
  Vec3 worldPos = Position();
  Quat worldRot = Rotation();
  Vec3 worldScale = WorldScale();
  Object* old = _parent;
  if (old) old->_children.erase(std::remove(old->_children.begin(), old->_children.end(), this), old->_children.end());
  _parent = parent;
  if (parent) parent->_children.push_back(this);
  if (keepWorldPose) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vec3 ps = parent ? parent->WorldScale() : Vec3{1, 1, 1};
    _localScale = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                   ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
  }
  Touch();
  if (_engine) _engine->OnParentChanged(this, old);
}

Object* Object::Root() {
  Object* o = this;
  while (o->_parent) o = o->_parent;
  return o;
}

bool Object::HasInSubtree(const Object* o) const {
  if (_children.empty()) return false;
  // Up from `o` and down this object's subtree in step: the cost is the
  // smaller of o's depth and this subtree's size. Re-rooting a deep tree
  // moves each node under a deep parent but with a small subtree of its own.
  thread_local std::vector<const Object*> below;
  below.assign(_children.begin(), _children.end());
  for (const Object* up = o->_parent;; up = up->_parent) {
    if (!up) return false;
    if (up == this) return true;
    if (below.empty()) return false;
    const Object* d = below.back();
    below.pop_back();
    if (d == o) return true;
    below.insert(below.end(), d->_children.begin(), d->_children.end());
  }
}

bool Object::IsDescendantOf(const Object* ancestor) const {
  for (const Object* o = _parent; o; o = o->_parent) if (o == ancestor) return true;
  return false;
}

Object* Object::FindChild(std::string_view name) const {
  for (Object* c : _children) if (c->_name == name) return c;
  return nullptr;
}

Component* Object::Attach(std::unique_ptr<Component> component, const TypeInfo* type) {
  Component* raw = component.get();
  raw->_object = this;
  if (!raw->_type) raw->_type = type ? type : TypeRegistry::Find(typeid(*raw));
  if (raw->_hooks == Component::HOOKS_UNKNOWN) raw->_hooks = raw->_type ? raw->_type->hooks : Component::ALL_HOOKS;
  _componentHooks |= raw->_hooks;
  if (raw->_hooks & Component::PARENT_HOOK)
    _parentListeners |= _components.size() < 32 ? 1u << _components.size() : ~0u;
  _components.push_back(std::move(component));
  if (_engine) _engine->OnAttached(raw);
  return raw;
}

bool Object::CallOperation(std::string_view name, const std::string& arg) {
  bool any = false;
  // Index loop: an operation may add components.
  for (size_t i = 0; i < _components.size(); ++i) {
    Component* c = _components[i].get();
    const TypeInfo* t = c->Type();
    if (!t) continue;
    if (const OperationInfo* op = t->FindOperation(name)) {
      any = true;
      op->call(*c, arg);
    }
  }
  return any;
}

}  // namespace platform
