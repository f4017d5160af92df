/*
 * Builds the collision matrix and gravity from JSON, starting from the defaults and changing only
 * what valid entries name. Load fetches the document and FromJson interprets it; layer names are
 * gathered before the ignore pairs, which resolve to positions in that list.
 */
#include "platform/physics/PhysicsSettings.h"

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace platform {

namespace {
constexpr const char* FILE_NAME = "PhysicsSettings.json";

// ContentError is built only for its message and is not thrown, so reading goes on.
void Problem(const char* file, const std::string& place, const std::string& what) {
  Log::Error(ContentError(file, place, what).what());
}

// Layer numbers named by one side of an "ignore" pair; "*" is every layer.
bool ResolveSide(const Json& j, const std::vector<std::string>& names, const char* file, const std::string& place,
                 std::vector<int>& out) {
  // The caller reuses its vectors from pair to pair.
  out.clear();
  if (!j.is_string()) {
    Problem(file, place, "expected a layer name");
    return false;
  }
  const std::string& name = j.get_ref<const std::string&>();
  for (size_t i = 0; i < names.size(); ++i)
    if (name == "*" || names[i] == name) out.push_back(static_cast<int>(i));
  if (out.empty()) {
    Problem(file, place, "unknown layer \"" + name + "\"");
    return false;
  }
  return true;
}
}  // namespace

PhysicsSettings::PhysicsSettings() { _collides.fill(0xffffffffu); }

// Writes both rows to keep the matrix symmetric, so Collide gives one answer in either order.
// Ignoring layers 1 and 3 clears bit 3 (8) in row 1 and bit 1 (2) in row 3.
void PhysicsSettings::SetCollide(int a, int b, bool collide) {
  uint32_t ba = 1u << b, bb = 1u << a;
  if (collide) {
    _collides[a] |= ba;
    _collides[b] |= bb;
  } else {
    _collides[a] &= ~ba;
    _collides[b] &= ~bb;
  }
}

PhysicsSettings PhysicsSettings::Load() {
  bool found = false;
  Json j;
  try {
    j = Resources::ReadContentJson("PhysicsSettings", &found);
  } catch (const std::exception& e) {
    Log::Error(e.what());
    return {};
  }
  if (!found) return {};
  return FromJson(j, FILE_NAME);
}

PhysicsSettings PhysicsSettings::FromJson(const Json& json, const char* file) {
  PhysicsSettings s;
  if (!json.is_object()) {
    Problem(file, "", "expected an object");
    return s;
  }
  std::vector<std::string> names;
  if (auto it = json.find("layers"); it != json.end() && it->is_array()) {
    // A non-string entry keeps its place as an empty name, so the layers after it keep their
    // numbers.
    for (const auto& n : *it) names.push_back(n.is_string() ? n.get<std::string>() : std::string());
    if (names.size() > static_cast<size_t>(Layers::MAX_LAYERS)) names.resize(Layers::MAX_LAYERS);
  }
  // Without a list, layer 0 can still be named in ignore pairs.
  if (names.empty()) names = {"Default"};

  if (auto it = json.find("ignore"); it != json.end()) {
    if (!it->is_array()) {
      Problem(file, "/ignore", "expected an array of [\"LayerA\", \"LayerB\"] pairs");
    } else {
      std::vector<int> a, b;
      for (size_t i = 0; i < it->size(); ++i) {
        const Json& pair = (*it)[i];
        std::string place = "/ignore/" + std::to_string(i);
        if (!pair.is_array() || pair.size() != 2) {
          Problem(file, place, "expected a pair of layer names");
          continue;
        }
        if (!ResolveSide(pair[0], names, file, place + "/0", a) || !ResolveSide(pair[1], names, file, place + "/1", b))
          continue;
        // With three layers and Decor as number 1, ["Decor", "*"] clears 1-0, 1-1 and 1-2, so
        // Decor no longer meets itself either.
        for (int la : a)
          for (int lb : b) s.SetCollide(la, lb, false);
      }
    }
  }

  if (auto it = json.find("gravity"); it != json.end()) {
    if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number())
      s._gravity = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    else
      Problem(file, "/gravity", "expected [x, y]");
  }
  return s;
}

}  // namespace platform
