/*
 * Builds objects from the JSON of templates and scenes. Loading only validates a description; the
 * first use under an engine builds a detached prototype from it, which is cached and then copied
 * for each spawn or scene build. Building and copying both take two passes, first the tree and
 * then the field values, so that a field can refer to an object elsewhere in the tree. A nested
 * template instance is built into the same prototype but resolves ids in a scope of its own. A
 * Scope carries this state through the recursive walk.
 */
#include "platform/core/Template.h"

#include <unordered_map>
#include <unordered_set>

#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/OldTypeNames.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

namespace {

// Any other key fails the load, so a misspelled one is not silently ignored.
const std::unordered_set<std::string> OBJECT_KEYS = {"name", "id", "active", "layer", "persistent", "position",
                                                     "rotation", "scale", "components", "children"};
// An instance may set only these on its root; components and children come from the template
// alone, so either key here is an error.
const std::unordered_set<std::string> INSTANCE_KEYS = {"template", "name", "id", "active", "layer",
                                                       "persistent", "position", "rotation", "scale"};

// A component whose values wait until the tree is built. `desc` points into the JSON being walked,
// which must stay alive and unchanged until ApplyFields has run.
struct PendingFields {
  Component* component;
  const Json* desc;
  std::string place;
};

// State of one walk over one description. Ids live here, so two instances of a template can both
// contain the id "door" without a clash, while a repeat within one scope is an error.
struct Scope {
  std::vector<std::unique_ptr<Object>>* prototype = nullptr;  // the detached objects built, in order
  std::string file;
  std::string path;             // resource path of the template built here ("" for a scene)
  const Scope* outer = nullptr;  // the scope of the instance that nests this one
  std::unordered_map<std::string, Object*> ids;
  std::vector<PendingFields> fields;
};

[[noreturn]] void Fail(const Scope& s, const std::string& place, const std::string& what) {
  throw ContentError(s.file, place.empty() ? "/" : place, what);
}

Vec3 ReadVec(const Scope& s, const Json& j, const std::string& place, float z) {
  FieldContext ctx{nullptr, s.file, place};
  return detail::ReadVec3(j, ctx, z);
}

// Sets only what the description names. BuildInstance relies on this to lay an instance's keys
// over the template's root: with only "name" given, the template's position and scale stay.
void ApplyTransformAndFlags(const Scope& s, const Json& desc, Object* o, const std::string& place) {
  if (auto it = desc.find("name"); it != desc.end()) {
    if (!it->is_string()) Fail(s, place + "/name", "expected a string");
    o->SetName(it->get<std::string>());
  }
  if (auto it = desc.find("active"); it != desc.end()) {
    if (!it->is_boolean()) Fail(s, place + "/active", "expected true or false");
    o->SetActive(it->get<bool>());
  }
  if (auto it = desc.find("persistent"); it != desc.end()) {
    if (!it->is_boolean()) Fail(s, place + "/persistent", "expected true or false");
    o->SetPersistent(it->get<bool>());
  }
  if (auto it = desc.find("layer"); it != desc.end()) {
    int layer = -1;
    if (it->is_string()) {
      layer = Layers::NumberOf(it->get<std::string>());
      if (layer < 0) Fail(s, place + "/layer", "unknown layer \"" + it->get<std::string>() + "\"");
    } else if (it->is_number_integer()) {
      layer = it->get<int>();
      if (layer < 0 || layer >= Layers::MAX_LAYERS) Fail(s, place + "/layer", "layer out of range");
    } else {
      Fail(s, place + "/layer", "expected a layer name");
    }
    o->SetLayer(layer);
  }
  if (auto it = desc.find("position"); it != desc.end()) o->SetLocalPosition(ReadVec(s, *it, place + "/position", 0));
  if (auto it = desc.find("rotation"); it != desc.end()) {
    FieldContext ctx{nullptr, s.file, place + "/rotation"};
    Quat q;
    FieldTraits<Quat>::Load(*it, q, ctx);
    o->SetLocalRotation(q);
  }
  if (auto it = desc.find("scale"); it != desc.end()) {
    if (it->is_number()) {
      // One number scales all three axes: 2 becomes {2, 2, 2}.
      float k = it->get<float>();
      o->SetLocalScale({k, k, k});
    } else {
      o->SetLocalScale(ReadVec(s, *it, place + "/scale", 1));
    }
  }
}

void RegisterId(Scope& s, const Json& desc, Object* o, const std::string& place) {
  auto it = desc.find("id");
  if (it == desc.end()) return;
  if (!it->is_string() || it->get<std::string>().empty()) Fail(s, place + "/id", "expected a non-empty string");
  if (!s.ids.emplace(it->get<std::string>(), o).second)
    Fail(s, place + "/id", "duplicate id \"" + it->get<std::string>() + "\"");
}

/// The error for a field its component's type does not have.
[[noreturn]] void UnknownField(const Scope& s, const std::string& place, const std::string& key, const TypeInfo& t) {
  if (std::string_view now = NewFieldName(t.name, key); !now.empty())
    Fail(s, place, "field \"" + key + "\" of component \"" + t.name + "\" is now called \"" + std::string(now) + "\"");
  Fail(s, place, "unknown field \"" + key + "\" of component \"" + t.name + "\"");
}

// Second pass of building. It runs once the walk is over and `ids` is full, or a reference to an
// object further down the file would not be found.
void ApplyFields(Scope& s) {
  for (auto& p : s.fields) {
    const TypeInfo* t = p.component->Type();
    for (auto it = p.desc->begin(); it != p.desc->end(); ++it) {
      const std::string& key = it.key();
      if (key == "type" || key == "enabled") continue;
      const FieldInfo* f = t->FindField(key);
      if (!f) UnknownField(s, p.place + "/" + key, key, *t);
      FieldContext ctx{&s.ids, s.file, p.place + "/" + key};
      f->load(*p.component, it.value(), ctx);
    }
  }
}

std::string BaseName(const std::string& path) {
  auto pos = path.find_last_of('/');
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

/// The registered type a component description names; bad content fails.
const TypeInfo* ComponentType(const Scope& s, const Json& cd, const std::string& cplace) {
  if (!cd.is_object()) Fail(s, cplace, "expected a component description");
  auto type = cd.find("type");
  if (type == cd.end() || !type->is_string()) Fail(s, cplace + "/type", "missing component type");
  const std::string& name = type->get_ref<const std::string&>();
  const TypeInfo* t = TypeRegistry::Find(name);
  if (t) return t;
  if (std::string_view now = NewTypeName(name); !now.empty())
    Fail(s, cplace + "/type", "component type \"" + name + "\" is now called \"" + std::string(now) + "\"");
  Fail(s, cplace + "/type", "unknown component type \"" + name + "\"");
}

// One walk of a description serves both loading and building. Loading a
// template or a scene (`build` false) checks what can be checked without
// building: the keys, the instances' resource paths, the component types and
// their field names, the arrays. Building (`build` true) makes the
// prototype's objects and components on the same walk, and reads the
// values (ApplyFields) once the whole tree is there.
Object* WalkDesc(const Json& desc, Object* parent, Scope& s, const std::string& place, bool build);

// Builds the template an instance names in an inner scope, then applies the instance's own keys to
// its root in the outer one. Errors inside the template thus name its file, and errors in the
// overrides name the file that holds the instance.
Object* BuildInstance(const Json& desc, Object* parent, Scope& s, const std::string& place) {
  std::string path = desc["template"].get<std::string>();
  // Follows the chain of enclosing templates. With A holding B and B holding A, the inner A finds
  // its own path in the chain B, A and fails, where the walk would otherwise recurse without end.
  // Siblings may share a template, since only enclosing scopes are checked.
  for (const Scope* o = &s; o; o = o->outer)
    if (o->path == path) Fail(s, place + "/template", "template \"" + path + "\" contains itself");
  std::shared_ptr<Template> tmpl = Resources::Load<Template>(path);
  if (!tmpl) Fail(s, place + "/template", "no template at resource path \"" + path + "\"");
  Scope inner;
  inner.prototype = s.prototype;
  inner.file = tmpl->File();
  inner.path = path;
  inner.outer = &s;
  Object* root = WalkDesc(tmpl->Description(), parent, inner, "/object", true);
  // Has to happen here: the ids and pending fields go with `inner`, and `tmpl` keeps alive the
  // description they point into.
  ApplyFields(inner);
  ApplyTransformAndFlags(s, desc, root, place);
  // The id goes into the outer scope, so the file that places the instance can refer to its root
  // by it; the template's own ids stay in `inner`.
  RegisterId(s, desc, root, place);
  return root;
}

// Returns the object made for `desc`, or null when only checking. An object is appended before its
// children, so the first one added is the root of the tree.
Object* WalkDesc(const Json& desc, Object* parent, Scope& s, const std::string& place, bool build) {
  if (!desc.is_object()) Fail(s, place, "expected an object description");
  if (desc.contains("template")) {
    for (auto it = desc.begin(); it != desc.end(); ++it)
      if (!INSTANCE_KEYS.count(it.key())) Fail(s, place + "/" + it.key(), "unknown key \"" + it.key() + "\" of a template instance");
    if (!desc["template"].is_string()) Fail(s, place + "/template", "expected a resource path");
    if (build) return BuildInstance(desc, parent, s, place);
    // Only existence is asked for here; a cycle of templates passes this check and is told when
    // one of them is built.
    if (!Resources::Exists(desc["template"].get<std::string>()))
      Fail(s, place + "/template", "no template at resource path \"" + desc["template"].get<std::string>() + "\"");
    return nullptr;
  }
  for (auto it = desc.begin(); it != desc.end(); ++it)
    if (!OBJECT_KEYS.count(it.key())) Fail(s, place + "/" + it.key(), "unknown key \"" + it.key() + "\" of an object");
  Object* o = nullptr;
  if (build) {
    // The vector may grow as the walk goes on, but it holds owning pointers, so `o` stays valid.
    s.prototype->push_back(Engine::NewDetachedObject("Object"));
    o = s.prototype->back().get();
    if (parent) o->SetParent(parent, false);
    ApplyTransformAndFlags(s, desc, o, place);
    RegisterId(s, desc, o, place);
  }
  if (auto it = desc.find("components"); it != desc.end()) {
    if (!it->is_array()) Fail(s, place + "/components", "expected an array");
    for (size_t i = 0; i < it->size(); ++i) {
      const Json& cd = (*it)[i];
      std::string cplace = place + "/components/" + std::to_string(i);
      const TypeInfo* t = ComponentType(s, cd, cplace);
      if (!build) {
        for (auto f = cd.begin(); f != cd.end(); ++f) {
          if (f.key() == "type" || f.key() == "enabled") continue;
          if (!t->FindField(f.key())) UnknownField(s, cplace + "/" + f.key(), f.key(), *t);
        }
        continue;
      }
      auto c = t->create();
      if (auto en = cd.find("enabled"); en != cd.end()) {
        if (!en->is_boolean()) Fail(s, cplace + "/enabled", "expected true or false");
        c->SetEnabled(en->get<bool>());
      }
      Component* raw = o->Add(std::move(c), t);
      s.fields.push_back({raw, &cd, cplace});
    }
  }
  if (auto it = desc.find("children"); it != desc.end()) {
    if (!it->is_array()) Fail(s, place + "/children", "expected an array");
    // Places nest with the walk, as in /object/children/0/components/1, so an error points at the
    // exact spot.
    for (size_t i = 0; i < it->size(); ++i) WalkDesc((*it)[i], o, s, place + "/children/" + std::to_string(i), build);
  }
  return o;
}

}  // namespace

std::shared_ptr<Template> Template::FromJson(const Json& json, AssetContext& ctx) {
  ctx.CheckKeys(json, "", {"kind", "object"});
  auto obj = json.find("object");
  if (obj == json.end()) ctx.Fail("/object", "missing the template's \"object\"");
  TemplateInstancer::Validate(*obj, ctx.file, "/object");
  auto t = std::make_shared<Template>();
  t->_file = ctx.file;
  t->_object = *obj;
  // Without a usable name the template takes the last part of its path, so "Enemies/Bat" is called
  // "Bat".
  if (obj->contains("name") && (*obj)["name"].is_string()) t->_name = (*obj)["name"].get<std::string>();
  else t->_name = BaseName(ctx.path);
  return t;
}

std::shared_ptr<SceneAsset> SceneAsset::FromJson(const Json& json, AssetContext& ctx) {
  ctx.CheckKeys(json, "", {"kind", "objects"});
  auto objs = json.find("objects");
  if (objs == json.end() || !objs->is_array()) ctx.Fail("/objects", "expected an array of objects");
  for (size_t i = 0; i < objs->size(); ++i) TemplateInstancer::Validate((*objs)[i], ctx.file, "/objects/" + std::to_string(i));
  auto s = std::make_shared<SceneAsset>();
  s->_file = ctx.file;
  s->_objects = *objs;
  return s;
}

void TemplateInstancer::Validate(const Json& desc, const std::string& file, const std::string& place) {
  Scope s;
  s.file = file;
  WalkDesc(desc, nullptr, s, place, false);
}

const Object& TemplateInstancer::Prototype(const Template& tmpl, Engine& e) {
  // A prototype belongs to one engine generation; under a new engine it is built again and
  // replaces the old one.
  if (tmpl._prototypeEngine == e.Generation() && !tmpl._prototype.empty()) return *tmpl._prototype.front();
  std::vector<std::unique_ptr<Object>> nodes;
  Scope s;
  s.prototype = &nodes;
  s.file = tmpl.File();
  s.path = tmpl.Path();
  WalkDesc(tmpl.Description(), nullptr, s, "/object", true);
  ApplyFields(s);
  // Stored only after both passes succeed: when either throws, the new nodes are freed and the
  // cache is as it was.
  tmpl._prototype = std::move(nodes);
  tmpl._prototypeEngine = e.Generation();
  return *tmpl._prototype.front();
}

namespace {
// First pass of copying: makes the objects and components of the tree at `src` with their flags,
// records which copy stands for which source, and leaves the field values to CopyAll.
Object* CopyNode(Engine& e, const Object& src, Object* parent, bool persistence, CloneContext& ctx,
                 std::vector<std::pair<const Component*, Component*>>& pairs) {
  Object* o = e.NewObject(src.Name(), true);
  ctx.Add(&src, o);
  o->SetActive(src.ActiveFlag());
  o->SetLayer(src.Layer());
  o->SetHidden(src.Hidden());
  if (persistence) o->SetPersistent(src.Persistent());
  o->SetLocalPosition(src.LocalPosition());
  o->SetLocalRotation(src.LocalRotation());
  o->SetLocalScale(src.LocalScale());
  if (parent) o->SetParent(parent, false);
  TemplateInstancer::Reserve(*o, src);
  for (const auto& c : src.Components()) {
    const TypeInfo* t = c->Type();
    if (!t) {
      Log::Error("Cannot copy a component that is not registered, on \"" + src.Name() + "\"");
      continue;
    }
    auto copy = t->create();
    copy->SetEnabled(c->Enabled());
    Component* raw = o->Add(std::move(copy), t);
    ctx.Add(c.get(), raw);
    pairs.emplace_back(c.get(), raw);
  }
  for (Object* child : src.Children()) CopyNode(e, *child, o, persistence, ctx, pairs);
  return o;
}
}  // namespace

void TemplateInstancer::Reserve(Object& copy, const Object& src) {
  copy._components.reserve(src._components.size());
  copy._children.reserve(src._children.size());
}

namespace {
// Kept between copies so that a spawn allocates no maps; no hook runs while a
// copy is made, so copies never nest.
CloneContext g_clone;
std::vector<std::pair<const Component*, Component*>> g_clonePairs;

// Copies every tree before any field, so a reference between two of the sources can be mapped
// whichever comes first. `out` gets each root before its field values are copied, so it should
// only note the pointer.
template <class Out>
void CopyAll(Engine& e, std::span<const Object* const> srcs, bool persistence, Out&& out) {
  // The map and pairs of the last copy point to objects that may be gone by now.
  g_clone.Clear();
  g_clonePairs.clear();
  for (const Object* src : srcs) out(CopyNode(e, *src, nullptr, persistence, g_clone, g_clonePairs));
  g_clone.Seal();
  for (auto& [from, to] : g_clonePairs)
    for (const auto& f : from->Type()->fields) f.copy(*from, *to, g_clone);
}
}  // namespace

Object* TemplateInstancer::CopyTree(Engine& e, const Object& src, bool persistence) {
  const Object* one = &src;
  Object* root = nullptr;
  CopyAll(e, std::span<const Object* const>(&one, 1), persistence, [&](Object* o) { root = o; });
  return root;
}

void TemplateInstancer::CopyTrees(Engine& e, std::span<const Object* const> srcs, bool persistence,
                                  std::vector<Object*>& roots) {
  CopyAll(e, srcs, persistence, [&](Object* o) { roots.push_back(o); });
}

Object* TemplateInstancer::CreateFrom(const Template& tmpl, Object* parent, const Vec3* position, const Quat* rotation,
                                      BuildPrep* prep) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  Object* root = CopyTree(*e, Prototype(tmpl, *e), true);
  root->SetName(tmpl.Name() + "(Clone)");
  if (parent) root->SetParent(parent, false);
  if (position) root->SetPosition(*position);
  if (rotation) root->SetRotation(*rotation);
  // `prep` gets the object named, parented and placed, but before FinishBuild completes it.
  if (prep) prep->Prepare(*root);
  e->FinishBuild(root);
  return root;
}

void TemplateInstancer::Prepare(const Template& tmpl) {
  // Builds the prototype ahead of time, so that the first CreateFrom only has to copy. Bad content
  // then throws from here.
  if (Engine* e = Engine::Current()) Prototype(tmpl, *e);
}

bool TemplateInstancer::Prepared(const Template& tmpl) {
  const Engine* e = Engine::Current();
  return e && tmpl._prototypeEngine == e->Generation() && !tmpl._prototype.empty();
}

const std::vector<const Object*>& TemplateInstancer::Prototype(const SceneAsset& scene, Engine& e) {
  // A scene with no objects never counts as cached; it is rebuilt each time, which costs next to
  // nothing.
  if (scene._prototypeEngine == e.Generation() && !scene._prototypeRoots.empty()) return scene._prototypeRoots;
  std::vector<std::unique_ptr<Object>> nodes;
  std::vector<const Object*> roots;
  Scope s;
  s.prototype = &nodes;
  s.file = scene.File();
  const Json& objs = scene.Objects();
  // Roots are listed apart because `nodes` also holds their descendants: two roots with one child
  // each give 4 nodes and 2 roots. One scope serves them all, so ids are unique across the scene's
  // own objects and fields may refer from one root to another.
  for (size_t i = 0; i < objs.size(); ++i)
    roots.push_back(WalkDesc(objs[i], nullptr, s, "/objects/" + std::to_string(i), true));
  ApplyFields(s);
  scene._prototype = std::move(nodes);
  scene._prototypeRoots = std::move(roots);
  scene._prototypeEngine = e.Generation();
  return scene._prototypeRoots;
}

// Expects a current engine; the roots come back in the order of the scene's file.
std::vector<Object*> TemplateInstancer::BuildScene(const SceneAsset& scene) {
  Engine* e = Engine::Current();
  std::vector<Object*> roots;
  const std::vector<const Object*>& prototypes = Prototype(scene, *e);
  roots.reserve(prototypes.size());
  CopyTrees(*e, prototypes, true, roots);
  e->PrepareScene(roots);
  e->FinishBuild(roots);
  return roots;
}

}  // namespace platform
