/*
 * Maps layer names to numbers and back through one cached list in which a name's index is its
 * number. Lookups go through Load, which rereads the settings when the current engine's generation
 * differs from the cached one; the list behind the reference from Names is then replaced.
 */
#include "platform/core/Layers.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace platform {

namespace {
struct Cache {
  uint64_t engine = 0;
  std::vector<std::string> names;
};
Cache g_cache;

const std::vector<std::string>& Load() {
  const Engine* cur = Engine::Current();
  uint64_t e = cur ? cur->Generation() : 0;
  // The emptiness test makes the first call load even without an engine, when generation 0 equals
  // the cache's initial value.
  if (g_cache.engine == e && !g_cache.names.empty()) return g_cache.names;
  g_cache.engine = e;
  // Set before reading, so a failed read leaves this fallback cached and is not retried on every
  // lookup.
  g_cache.names = {"Default"};
  bool found = false;
  Json j;
  try {
    j = Resources::ReadContentJson("PhysicsSettings", &found);
  } catch (const std::exception& ex) {
    Log::Error(ex.what());
    return g_cache.names;
  }
  if (!found) return g_cache.names;
  auto it = j.find("layers");
  if (it == j.end() || !it->is_array()) {
    Log::Error("PhysicsSettings.json: /layers: expected an array of layer names");
    return g_cache.names;
  }
  g_cache.names.clear();
  for (size_t i = 0; i < it->size(); ++i) {
    const Json& n = (*it)[i];
    // A bad entry keeps its slot as an empty name, so later numbers hold: in ["A", 5, "B"], B
    // stays 2.
    if (!n.is_string()) Log::Error("PhysicsSettings.json: /layers/" + std::to_string(i) + ": expected a layer name");
    g_cache.names.push_back(n.is_string() ? n.get<std::string>() : std::string());
  }
  if (g_cache.names.size() > static_cast<size_t>(Layers::MAX_LAYERS)) {
    Log::Error("PhysicsSettings.json: /layers: more than " + std::to_string(Layers::MAX_LAYERS) + " layers; the rest are ignored");
    g_cache.names.resize(Layers::MAX_LAYERS);
  }
  if (g_cache.names.empty()) g_cache.names = {"Default"};
  return g_cache.names;
}
}  // namespace

int Layers::NumberOf(std::string_view name) {
  const auto& names = Load();
  // Empty names never match; among duplicates the lowest number wins.
  for (size_t i = 0; i < names.size(); ++i) if (!name.empty() && names[i] == name) return static_cast<int>(i);
  return -1;
}

std::string Layers::NameOf(int layer) {
  const auto& names = Load();
  return layer >= 0 && static_cast<size_t>(layer) < names.size() ? names[layer] : std::string();
}

const std::vector<std::string>& Layers::Names() { return Load(); }

}  // namespace platform
