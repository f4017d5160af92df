#pragma once
// Object templates and scenes: designer data read through the type registry.
//
// An object description (a template's "object", each entry of a scene's
// "objects", each entry of "children"):
//
//   { "name": "Turret", "id": "turret", "active": true, "layer": "Sticky",
//     "persistent": false, "position": [x, y, z], "rotation": zDegrees or
//     [x, y, z], "scale": s or [x, y, z],
//     "components": [ { "type": "Sticky", "enabled": true, <fields> } ],
//     "children": [ ... ] }
//
// or an instance of another template, with overrides of the instance's root:
//
//   { "template": "Content/Turret", "name": ..., "position": ..., ... }
//
// Object references in fields name an "id" given in the same template or
// scene (ids of a nested instance stay inside it).
//
// A template is built from its description once per engine, into a
// prototype: objects of no engine that never run a hook. Instantiating it
// copies the prototype (every registered field, references inside the tree
// remapped), the way a live object is copied, with the same result as
// building from the description: the same objects, components, values and
// creation order. Bad content is reported by the first instantiation that
// builds the prototype, and again by every later one until it builds.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Math.h"
#include "platform/core/Resources.h"

namespace platform {

class BuildPrep;
class Engine;
class Object;

class Template : public Asset {
 public:
  static constexpr const char* KIND = "template";
  static std::shared_ptr<Template> FromJson(const Json& json, AssetContext& ctx);

  const std::string& Name() const { return _name; }
  const Json& Description() const { return _object; }
  const std::string& File() const { return _file; }

 private:
  friend class TemplateInstancer;
  std::string _name, _file;
  Json _object;
  // The prototype, root first, built for the engine of that generation.
  mutable std::vector<std::unique_ptr<Object>> _prototype;
  mutable uint64_t _prototypeEngine = 0;
};

class SceneAsset : public Asset {
 public:
  static constexpr const char* KIND = "scene";
  static std::shared_ptr<SceneAsset> FromJson(const Json& json, AssetContext& ctx);

  const Json& Objects() const { return _objects; }
  const std::string& File() const { return _file; }

 private:
  friend class TemplateInstancer;
  std::string _file;
  Json _objects;
  // The top-level objects' prototypes (as a template's), built for the
  // engine of that generation: loading the scene again copies them.
  mutable std::vector<std::unique_ptr<Object>> _prototype;
  mutable std::vector<const Object*> _prototypeRoots;
  mutable uint64_t _prototypeEngine = 0;
};

/// Builds object trees from descriptions. All objects of one build are
/// assembled first; their created/enabled hooks then run together in
/// execution order.
class TemplateInstancer {
 public:
  /// Instantiates a template ("(Clone)" appended to its root's name); `prep`,
  /// when given, prepares the instance before its hooks run.
  static Object* CreateFrom(const Template& tmpl, Object* parent, const Vec3* position, const Quat* rotation,
                            BuildPrep* prep = nullptr);
  /// Builds the template's prototype for the running engine now, when it is
  /// not built yet, so that its first instance costs what any other does.
  /// Bad content throws ContentError, as the first instantiation would.
  static void Prepare(const Template& tmpl);
  /// The template's prototype is built for the running engine.
  static bool Prepared(const Template& tmpl);
  /// Creates a scene's top-level objects: copies of its prototypes, built
  /// from the description on the scene's first load in an engine. The
  /// engine's scene preparers (Engine::AddScenePrep) see them before their
  /// hooks run.
  static std::vector<Object*> BuildScene(const SceneAsset& scene);
  /// Checks a description without building it (used when loading).
  static void Validate(const Json& desc, const std::string& file, const std::string& place);
  /// Copies `src` and its descendants into objects under construction (no
  /// hooks run until the caller's FinishBuild): flags, local transforms and
  /// every registered field, references inside the tree remapped.
  /// `persistence` copies the persistent flag too.
  static Object* CopyTree(Engine& e, const Object& src, bool persistence);
  /// The same for several trees at once, references among them remapped;
  /// the copies' roots go to `roots`, in order.
  static void CopyTrees(Engine& e, std::span<const Object* const> srcs, bool persistence, std::vector<Object*>& roots);
  /// Room in a copy for the source's components and children.
  static void Reserve(Object& copy, const Object& src);

 private:
  /// The template's prototype root for the running engine, built on first use.
  static const Object& Prototype(const Template& tmpl, Engine& e);
  /// The scene's prototype roots for the running engine, built on first use.
  static const std::vector<const Object*>& Prototype(const SceneAsset& scene, Engine& e);
};

}  // namespace platform
