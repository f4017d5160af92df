/*
 * Keeps one process-wide table of component types, found by registered name or by C++ type, and
 * reads numbers, vectors and colours from JSON for their fields. The readers report bad content
 * through FieldContext::Fail, which throws, so code after a failed check never runs.
 */
#include "platform/core/TypeRegistry.h"

#include <memory>

namespace platform {

namespace {
struct Registry {
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName;
  std::unordered_map<std::type_index, TypeInfo*> byType;
};
// Built on first use, so registrations made by static initialisers work in whatever order those
// run.
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

// Registering a name again reuses its TypeInfo, so pointers from Find stay valid and see the new
// contents. A class added under two names is found by type under the later one.
TypeInfo& TypeRegistry::Add(const std::string& name, std::type_index type) {
  auto& r = Reg();
  auto& slot = r.byName[name];
  if (!slot) slot = std::make_unique<TypeInfo>();
  slot->name = name;
  slot->cppType = type;
  r.byType[type] = slot.get();
  return *slot;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  auto& r = Reg();
  auto it = r.byName.find(std::string(name));
  return it == r.byName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
  auto& r = Reg();
  auto it = r.byType.find(type);
  return it == r.byType.end() ? nullptr : it->second;
}

// The first match wins; Inherit puts base fields in front, so they come before the class's own.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const auto& f : fields) if (f.name == n) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view n) const {
  for (const auto& o : operations) if (o.name == n) return &o;
  return nullptr;
}

// Without an id map every id counts as not found.
Object* FieldContext::FindId(const std::string& id) const {
  if (!ids) return nullptr;
  auto it = ids->find(id);
  return it == ids->end() ? nullptr : it->second;
}

namespace detail {

std::string ExpectedOneOf(std::span<const std::string_view> names) {
  std::string out = "expected ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += '"';
    out += names[i];
    out += '"';
  }
  return out;
}

float ReadFloat(const Json& j, FieldContext& ctx) {
  if (!j.is_number()) ctx.Fail("expected a number");
  return j.get<float>();
}

// In the object form missing members keep their defaults and other keys are ignored: {"y": 2}
// gives (0, 2, defaultZ). The array form needs at least x and y.
Vec3 ReadVec3(const Json& j, FieldContext& ctx, float defaultZ) {
  if (j.is_object()) {
    Vec3 v{0, 0, defaultZ};
    if (j.contains("x")) v.x = ReadFloat(j["x"], ctx);
    if (j.contains("y")) v.y = ReadFloat(j["y"], ctx);
    if (j.contains("z")) v.z = ReadFloat(j["z"], ctx);
    return v;
  }
  if (!j.is_array() || j.size() < 2 || j.size() > 3) ctx.Fail("expected [x, y] or [x, y, z]");
  Vec3 v{ReadFloat(j[0], ctx), ReadFloat(j[1], ctx), defaultZ};
  if (j.size() == 3) v.z = ReadFloat(j[2], ctx);
  return v;
}

Color ReadColor(const Json& j, FieldContext& ctx) {
  Color c;
  if (j.is_string()) {
    if (!Color::FromHex(j.get<std::string>().c_str(), c)) ctx.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    return c;
  }
  if (!j.is_array() || j.size() < 3 || j.size() > 4) ctx.Fail("expected a colour [r, g, b, a] or \"#rrggbb\"");
  // Three numbers give alpha 1; values are stored as read, without clamping.
  c = {ReadFloat(j[0], ctx), ReadFloat(j[1], ctx), ReadFloat(j[2], ctx), 1};
  if (j.size() == 4) c.a = ReadFloat(j[3], ctx);
  return c;
}

}  // namespace detail
}  // namespace platform
