#include "platform/core/Prefs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace platform {

namespace {
constexpr const char* CORRUPT_SUFFIX = ".corrupt";

// The store is read on first use by each engine and cached with the path it
// came from, so a new engine (or data folder) reads the file again.
struct Store {
  std::string path;
  uint64_t engine = 0;
  Json data = Json::object();
  std::set<std::string> reported;  // keys whose out-of-range value was told
};
Store g_store;

Json& Data() {
  Engine* cur = Engine::Current();
  uint64_t e = cur ? cur->Generation() : 0;
  std::string path = Files::DataPath(Prefs::FILE_NAME);
  if (g_store.engine != e || g_store.path != path) {
    g_store.engine = e;
    g_store.path = path;
    g_store.data = Json::object();
    g_store.reported.clear();
    std::string text;
    if (Files::ReadText(path, text)) {
      std::string problem;
      try {
        Json j = Json::parse(text);
        if (j.is_object()) g_store.data = std::move(j);
        else problem = "is not a JSON object";
      } catch (const std::exception& ex) {
        problem = std::string("is malformed (") + ex.what() + ")";
      }
      if (!problem.empty()) {
        // The next write replaces the file: keep what it held beside it.
        bool kept = Files::WriteAtomic(path + CORRUPT_SUFFIX, text);
        Log::Error("Preferences file " + std::string(Prefs::FILE_NAME) + " " + problem + "; starting empty" +
                   (kept ? std::string(", the old file is kept as ") + Prefs::FILE_NAME + CORRUPT_SUFFIX : std::string()));
      }
    }
  }
  return g_store.data;
}

void Save() {
  if (!Files::WriteAtomic(g_store.path, g_store.data.dump())) Log::Error("Could not write the preferences file " + g_store.path);
}
}  // namespace

namespace {
// A value out of its type's range is clamped into it, reported once per key
// and store, and never converted with undefined results.
void ReportClamped(std::string_view key, const Json& stored, const std::string& used) {
  std::string k(key);
  if (!g_store.reported.insert(k).second) return;
  Log::Warning(std::string("Preferences file ") + Prefs::FILE_NAME + ": \"" + k + "\" holds " + stored.dump() +
               ", out of range; using " + used);
}
}  // namespace

int Prefs::GetInt(std::string_view key, int def) {
  Json& d = Data();
  auto it = d.find(std::string(key));
  if (it == d.end() || !it->is_number()) return def;
  constexpr int LO = std::numeric_limits<int>::min(), HI = std::numeric_limits<int>::max();
  int v;
  if (it->is_number_unsigned()) {
    uint64_t u = it->get<uint64_t>();
    v = u > static_cast<uint64_t>(HI) ? HI : static_cast<int>(u);
  } else if (it->is_number_integer()) {
    int64_t i = it->get<int64_t>();
    v = static_cast<int>(std::clamp<int64_t>(i, LO, HI));
  } else {
    double f = it->get<double>();
    if (std::isnan(f)) {
      ReportClamped(key, *it, std::to_string(def));
      return def;
    }
    v = f <= LO ? LO : f >= HI ? HI : static_cast<int>(f);
    if (f >= LO && f <= HI) return v;  // a whole number written as a float, or a fraction cut off
  }
  if (*it != Json(v)) ReportClamped(key, *it, std::to_string(v));
  return v;
}
void Prefs::SetInt(std::string_view key, int value) {
  Data()[std::string(key)] = value;
  Save();
}
float Prefs::GetFloat(std::string_view key, float def) {
  Json& d = Data();
  auto it = d.find(std::string(key));
  if (it == d.end() || !it->is_number()) return def;
  double f = it->get<double>();
  constexpr double HI = std::numeric_limits<float>::max();
  if (f > HI || f < -HI) {
    float v = f > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
    ReportClamped(key, *it, std::to_string(v));
    return v;
  }
  return static_cast<float>(f);
}
void Prefs::SetFloat(std::string_view key, float value) {
  Data()[std::string(key)] = value;
  Save();
}
std::string Prefs::GetString(std::string_view key, std::string_view def) {
  Json& d = Data();
  auto it = d.find(std::string(key));
  if (it == d.end() || !it->is_string()) return std::string(def);
  return it->get<std::string>();
}
void Prefs::SetString(std::string_view key, std::string_view value) {
  Data()[std::string(key)] = std::string(value);
  Save();
}
bool Prefs::HasKey(std::string_view key) { return Data().contains(std::string(key)); }
void Prefs::DeleteKey(std::string_view key) {
  if (Data().erase(std::string(key)) > 0) Save();
}
void Prefs::DeleteAll() {
  Data() = Json::object();
  Save();
}

}  // namespace platform
