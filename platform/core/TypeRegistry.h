#pragma once
// The component registry: each component class registers its type name, its
// designer-set fields and the operations that buttons and animation events
// call by name. Templates and scenes are read through it, and it copies
// live objects field by field.
//
//   TypeRegistry::Register<Sticky>("Sticky", [](TypeBuilder<Sticky>& t) {
//     t.Field("torque", &Sticky::torque);
//     t.Field("_stickSound", &Sticky::_stickSound);
//     t.Operation("Explode", &Sticky::Explode);
//   });
//
// Field types: bool, int, float, double, std::string, Vec2, Vec3, Quat (Euler
// degrees), Color ("#rrggbb[aa]" or [r, g, b, a]), Rect, enums (integers),
// std::vector of any of these, Ref<Object> and Ref<C> (an object id inside
// the same template or scene; Ref<C> takes the first C on that object),
// std::shared_ptr<A> for an asset class A (a resource path), and records
// with a `template <class V> void Visit(V& v)` listing their members.

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Json.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Resources.h"

namespace platform {

/// Reading fields from JSON: ids of the tree being built, and the place.
struct FieldContext {
  // While this is null no id resolves, so a reference field given an id fails to load.
  const std::unordered_map<std::string, Object*>* ids = nullptr;
  std::string file;
  // Vectors and records append to this before descending and restore it afterwards, so a failure
  // in element 2 of a record's "points" member reports a place ending in "/points/2".
  std::string place;
  // Callers read the value straight after their check, with no return in between, so this must
  // never come back to them.
  [[noreturn]] void Fail(const std::string& what) const { throw ContentError(file, place, what); }
  Object* FindId(const std::string& id) const;
};

/// Copying live objects: maps from originals to copies. Filled while the
/// copies are made, sealed (sorted) before the fields are copied; flat and
/// kept between copies, so a copy allocates no map nodes.
struct CloneContext {
  std::vector<std::pair<const Object*, Object*>> objects;
  std::vector<std::pair<const Component*, Component*>> components;
  void Clear() {
    objects.clear();
    components.clear();
  }
  void Add(const Object* from, Object* to) { objects.emplace_back(from, to); }
  void Add(const Component* from, Component* to) { components.emplace_back(from, to); }
  // Map searches by bisection and gives wrong answers on unsorted lists. Call this after the last
  // Add and before the first Map, and again if more pairs are added.
  void Seal() {
    std::sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::sort(components.begin(), components.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  // A pointer without a copy comes back unchanged, so a reference to something outside the copied
  // trees still points at the original.
  Object* Map(Object* o) const { return Find(objects, o); }
  Component* Map(Component* c) const { return Find(components, c); }

 private:
  template <class T>
  static T* Find(const std::vector<std::pair<const T*, T*>>& map, T* key) {
    // The search stops at the first entry not below the key, which may be the end or a different
    // object, so both are tested before the copy is used.
    auto it = std::lower_bound(map.begin(), map.end(), key, [](const auto& e, const T* k) { return e.first < k; });
    return it != map.end() && it->first == key ? it->second : key;
  }
};

// Has no definition, so a field whose type matches none of the specializations below fails to
// compile when it is registered.
template <class T, class = void>
struct FieldTraits;

namespace detail {
template <class T, class = void>
struct HasVisit : std::false_type {};
struct NullVisitor { template <class M> void operator()(const char*, M&) {} };
// Chosen when calling Visit on a T compiles. The call sits inside decltype, so it is checked but
// never run; NullVisitor just supplies something that accepts a name and a member of any type.
template <class T>
struct HasVisit<T, std::void_t<decltype(std::declval<T&>().Visit(std::declval<NullVisitor&>()))>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type { using Element = T; };
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type { using Element = T; };
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type { using Element = T; };

float ReadFloat(const Json& j, FieldContext& ctx);
/// "expected \"a\", \"b\" or \"c\"" for the names of an enum.
std::string ExpectedOneOf(std::span<const std::string_view> names);
Vec3 ReadVec3(const Json& j, FieldContext& ctx, float defaultZ);
Color ReadColor(const Json& j, FieldContext& ctx);
}  // namespace detail

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>> {
  static void Load(const Json& j, T& out, FieldContext& ctx) {
    // bool comes first because it also counts as integral and would otherwise demand a JSON
    // integer.
    if constexpr (std::is_same_v<T, bool>) {
      if (!j.is_boolean()) ctx.Fail("expected true or false");
      out = j.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
      if (!j.is_number_integer()) ctx.Fail("expected an integer");
      out = static_cast<T>(j.get<int>());
    } else if constexpr (std::is_integral_v<T>) {
      if (!j.is_number_integer()) ctx.Fail("expected an integer");
      out = j.get<T>();
    } else {
      out = static_cast<T>(detail::ReadFloat(j, ctx));
    }
  }
  static void Copy(const T& src, T& dst, const CloneContext&) { dst = src; }
};

/// One value of an enum as content names it.
template <class E>
struct EnumName {
  std::string_view name;
  E value;
};

/// The one reader of enums that content writes by name: `names` lists each
/// value's name; with `numbers`, the value's number (0 for the first of an
/// enum numbered 0, 1, 2, ... in the order of `names`) reads too. Anything
/// else fails with the list of names. Each enum's FieldTraits::Load is one
/// call to this.
template <class E, size_t N>
void LoadEnum(const Json& j, E& out, FieldContext& ctx, const EnumName<E> (&names)[N], bool numbers = false) {
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    for (const EnumName<E>& n : names)
      if (n.name == s) {
        out = n.value;
        return;
      }
  } else if (numbers && j.is_number_integer()) {
    const auto v = j.get<int64_t>();
    if (v >= 0 && v < static_cast<int64_t>(N)) {
      out = static_cast<E>(v);
      return;
    }
  }
  std::string_view all[N];
  for (size_t i = 0; i < N; ++i) all[i] = names[i].name;
  ctx.Fail(detail::ExpectedOneOf(all));
}

template <>
struct FieldTraits<std::string> {
  static void Load(const Json& j, std::string& out, FieldContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a string");
    out = j.get<std::string>();
  }
  static void Copy(const std::string& s, std::string& d, const CloneContext&) { d = s; }
};

template <>
struct FieldTraits<Vec2> {
  // Goes through the three-part reader, so a third number is accepted and dropped: [1, 2, 9] loads
  // as (1, 2).
  static void Load(const Json& j, Vec2& out, FieldContext& ctx) { out = detail::ReadVec3(j, ctx, 0).XY(); }
  static void Copy(const Vec2& s, Vec2& d, const CloneContext&) { d = s; }
};
template <>
struct FieldTraits<Vec3> {
  static void Load(const Json& j, Vec3& out, FieldContext& ctx) { out = detail::ReadVec3(j, ctx, 0); }
  static void Copy(const Vec3& s, Vec3& d, const CloneContext&) { d = s; }
};
template <>
struct FieldTraits<Quat> {
  static void Load(const Json& j, Quat& out, FieldContext& ctx) {
    // A lone number is the third Euler angle: 90 means the same as [0, 0, 90].
    if (j.is_number()) { out = Quat::Euler(0, 0, detail::ReadFloat(j, ctx)); return; }
    out = Quat::Euler(detail::ReadVec3(j, ctx, 0));
  }
  static void Copy(const Quat& s, Quat& d, const CloneContext&) { d = s; }
};
template <>
struct FieldTraits<Color> {
  static void Load(const Json& j, Color& out, FieldContext& ctx) { out = detail::ReadColor(j, ctx); }
  static void Copy(const Color& s, Color& d, const CloneContext&) { d = s; }
};
template <>
struct FieldTraits<Rect> {
  static void Load(const Json& j, Rect& out, FieldContext& ctx) {
    if (!j.is_array() || j.size() != 4) ctx.Fail("expected [x, y, width, height]");
    FieldContext c = ctx;
    float v[4];
    for (int i = 0; i < 4; ++i) v[i] = detail::ReadFloat(j[i], c);
    out = {v[0], v[1], v[2], v[3]};
  }
  static void Copy(const Rect& s, Rect& d, const CloneContext&) { d = s; }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static void Load(const Json& j, std::vector<T>& out, FieldContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected an array");
    // Clearing first makes resize create fresh elements. Without it old elements would survive,
    // and a record element would keep stale values for members its JSON leaves out.
    out.clear();
    out.resize(j.size());
    std::string base = ctx.place;
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.place = base + "/" + std::to_string(i);
      FieldTraits<T>::Load(j[i], out[i], ctx);
    }
    ctx.place = base;
  }
  static void Copy(const std::vector<T>& s, std::vector<T>& d, const CloneContext& c) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldTraits<T>::Copy(s[i], d[i], c);
  }
};

template <class T>
struct FieldTraits<Ref<T>> {
  static void Load(const Json& j, Ref<T>& out, FieldContext& ctx) {
    if (j.is_null()) { out = nullptr; return; }
    if (!j.is_string()) ctx.Fail("expected an object id");
    Object* o = ctx.FindId(j.get<std::string>());
    if (!o) ctx.Fail("reference \"" + j.get<std::string>() + "\" resolves to nothing");
    if constexpr (std::is_same_v<T, Object>) {
      out = o;
    } else {
      T* c = o->Find<T>();
      if (!c) ctx.Fail("object \"" + j.get<std::string>() + "\" has no component of the referenced type");
      out = c;
    }
  }
  static void Copy(const Ref<T>& s, Ref<T>& d, const CloneContext& c) {
    T* target = s.Get();
    if (!target) { d = nullptr; return; }
    if constexpr (std::is_same_v<T, Object>) d = c.Map(target);
    else d = static_cast<T*>(c.Map(static_cast<Component*>(target)));
  }
};

template <class T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static void Load(const Json& j, std::shared_ptr<T>& out, FieldContext& ctx) {
    if (j.is_null()) { out = nullptr; return; }
    if (!j.is_string()) ctx.Fail("expected a resource path");
    auto path = j.get<std::string>();
    out = Resources::Load<T>(path);
    // A path that yields no asset is an error, so a typing mistake cannot pass as an empty field;
    // JSON null is the way to ask for one.
    if (!out) ctx.Fail(std::string("no ") + T::KIND + " at resource path \"" + path + "\"");
  }
  // Both components then share one asset; the asset itself is not duplicated.
  static void Copy(const std::shared_ptr<T>& s, std::shared_ptr<T>& d, const CloneContext&) { d = s; }
};

/// Records that list their members with Visit.
template <class T>
struct FieldTraits<T, std::enable_if_t<detail::HasVisit<T>::value>> {
  struct Loader {
    const Json& j;
    FieldContext& ctx;
    template <class M>
    void operator()(const char* name, M& member) {
      // A member absent from the JSON keeps the value it already has, so the record's own defaults
      // survive.
      auto it = j.find(name);
      if (it == j.end()) return;
      std::string base = ctx.place;
      ctx.place = base + "/" + name;
      FieldTraits<M>::Load(*it, member, ctx);
      ctx.place = base;
    }
  };
  struct Finder {
    const std::string& key;
    bool found = false;
    template <class M>
    void operator()(const char* name, M&) { found = found || key == name; }
  };
  static void Load(const Json& j, T& out, FieldContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object");
    // Keys are checked before any member is loaded. With {"x": 1, "zz": 2} and a record that lists
    // just "x", Finder misses "zz", the place gains "/zz" and Fail throws while x still has its
    // old value.
    for (auto it = j.begin(); it != j.end(); ++it) {
      Finder f{it.key()};
      out.Visit(f);
      if (!f.found) {
        ctx.place += "/" + it.key();
        ctx.Fail("unknown member \"" + it.key() + "\"");
      }
    }
    Loader l{j, ctx};
    out.Visit(l);
  }
  // Each member is copied aside because source and destination are the same member here. The
  // vector traits clear the destination before reading the source, so passing the member as both
  // would lose its elements.
  struct Remapper {
    const CloneContext& c;
    template <class M>
    void operator()(const char*, M& member) { M copy = member; FieldTraits<M>::Copy(copy, member, c); }
  };
  static void Copy(const T& s, T& d, const CloneContext& c) {
    // Carries over members that Visit does not list. Those are not remapped, so a reference that
    // Visit leaves out still points at the original's target.
    d = s;
    // Remap references held by the record.
    Remapper r{c};
    d.Visit(r);
  }
};

// Taking plain Component references lets fields of different classes share one list. The functions
// downcast without a check, so pass them components of the registering class or one derived from
// it.
struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Json&, FieldContext&)> load;
  std::function<void(const Component&, Component&, const CloneContext&)> copy;
};

struct OperationInfo {
  std::string name;
  // Tells whether the method reads the string; call takes one either way.
  bool takesString = false;
  std::function<void(Component&, const std::string&)> call;
};

struct TypeInfo {
  std::string name;
  // type_index has no default constructor, so void fills the slot until Add stores the class.
  std::type_index cppType = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  uint8_t hooks = Component::ALL_HOOKS;  // Component::HooksOf the class
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  const FieldInfo* FindField(std::string_view n) const;
  const OperationInfo* FindOperation(std::string_view n) const;
};

template <class C>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : _info(info) {}
  template <class M>
  TypeBuilder& Field(const char* name, M C::*member) {
    // The lambdas capture just the member pointer, and the component arrives with each call, so
    // one entry serves all instances of the class.
    _info.fields.push_back({name,
        [member](Component& c, const Json& j, FieldContext& ctx) { FieldTraits<M>::Load(j, static_cast<C&>(c).*member, ctx); },
        [member](const Component& s, Component& d, const CloneContext& ctx) {
          FieldTraits<M>::Copy(static_cast<const C&>(s).*member, static_cast<C&>(d).*member, ctx);
        }});
    return *this;
  }
  /// An operation without arguments (a string passed by the caller is ignored).
  TypeBuilder& Operation(const char* name, void (C::*fn)()) {
    _info.operations.push_back({name, false, [fn](Component& c, const std::string&) { (static_cast<C&>(c).*fn)(); }});
    return *this;
  }
  TypeBuilder& Operation(const char* name, void (C::*fn)(const std::string&)) {
    _info.operations.push_back({name, true, [fn](Component& c, const std::string& a) { (static_cast<C&>(c).*fn)(a); }});
    return *this;
  }
  // Member pointers do not convert between parameter types, so methods taking the string by value
  // need their own overload.
  TypeBuilder& Operation(const char* name, void (C::*fn)(std::string)) {
    _info.operations.push_back({name, true, [fn](Component& c, const std::string& a) { (static_cast<C&>(c).*fn)(a); }});
    return *this;
  }
  /// Takes over the fields and operations registered for a base class.
  template <class Base>
  TypeBuilder& Inherit() {
    // Register the base first: when it is not found, nothing is added and no error is raised. The
    // entries are copied as they stand now, so later changes to the base's registration do not
    // reach this class.
    const TypeInfo* b = TypeRegistryFind(typeid(Base));
    if (b) {
      // Base entries go in front even when Inherit is called after Field: base fields a, b and own
      // field c give a, b, c.
      _info.fields.insert(_info.fields.begin(), b->fields.begin(), b->fields.end());
      _info.operations.insert(_info.operations.begin(), b->operations.begin(), b->operations.end());
    }
    return *this;
  }

 private:
  static const TypeInfo* TypeRegistryFind(std::type_index t);
  TypeInfo& _info;
};

class TypeRegistry {
 public:
  /// Registers (or re-registers) a component class under a type name.
  template <class C>
  static void Register(const std::string& name, void (*describe)(TypeBuilder<C>&) = nullptr) {
    TypeInfo& info = Add(name, typeid(C));
    info.create = [] { return std::unique_ptr<Component>(new C()); };
    info.hooks = Component::HooksOf<C>();
    // Add returns the existing entry for a known name, so without clearing, a second registration
    // would list each field and operation twice. FieldInfo and OperationInfo pointers obtained
    // before this are no longer valid.
    info.fields.clear();
    info.operations.clear();
    TypeBuilder<C> b(info);
    if (describe) describe(b);
  }
  // Accepts any callable, such as a lambda, and runs it once before returning. The builder is a
  // local, so the callable must not keep a reference to it.
  template <class C, class F>
  static void Register(const std::string& name, F&& describe) {
    TypeInfo& info = Add(name, typeid(C));
    info.create = [] { return std::unique_ptr<Component>(new C()); };
    info.hooks = Component::HooksOf<C>();
    info.fields.clear();
    info.operations.clear();
    TypeBuilder<C> b(info);
    describe(b);
  }
  static const TypeInfo* Find(std::string_view name);
  static const TypeInfo* Find(std::type_index type);

 private:
  static TypeInfo& Add(const std::string& name, std::type_index type);
};

// Defined down here because the call needs TypeRegistry declared in full, which it is not yet
// inside TypeBuilder.
template <class C>
const TypeInfo* TypeBuilder<C>::TypeRegistryFind(std::type_index t) { return TypeRegistry::Find(t); }

}  // namespace platform

/// Registers a component class at start-up: `ZK_COMPONENT(Sticky, "Sticky");`
/// needs `static void Sticky::Describe(TypeBuilder<Sticky>&)`.
#define ZK_COMPONENT(Class, Name) \
  static const bool ZK_CONCAT(zk_component_, __LINE__) = (::platform::TypeRegistry::Register<Class>(Name, &Class::Describe), true)
#ifndef ZK_CONCAT
#define ZK_CONCAT_INNER(a, b) a##b
#define ZK_CONCAT(a, b) ZK_CONCAT_INNER(a, b)
#endif
