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
#include "platform/core/StoreFile.h"

namespace platform {

namespace {

// The store is read on first use by each engine and cached with the path it
// came from, so a new engine (or data folder) reads the file again.
struct Store {
  std::string path;
  uint64_t engine = 0;
  // Stays a JSON object through loading, salvage and DeleteAll, which the lookups and assignments
  // by key rely on.
  Json data = Json::object();
  // The file on disk is one this store read or wrote (shared with the saves
  // on their way).
  StoreFile::KnownGood fileIsGood = StoreFile::MakeKnownGood(false);
  std::set<std::string> reported;  // keys whose out-of-range value was told
};
Store g_store;

void LoadStore(const std::string& path) {
  const std::string name = Prefs::FILE_NAME;
  Json data = Json::object();
  std::string damageWhy;
  StoreFile::Loaded loaded = StoreFile::Load(path, [&](const std::string& text, std::string& why) {
    Json read;
    if (!Prefs::ReadFile(text, read, why)) return false;
    data = std::move(read);
    return true;
  });
  g_store.fileIsGood = StoreFile::MakeKnownGood(loaded.source == StoreFile::Source::Current);
  if (loaded.source == StoreFile::Source::None && !loaded.damaged.empty()) {
    // Neither copy reads: keep whatever values the damaged file still holds.
    Prefs::ReadFile(loaded.damaged, data, damageWhy);
  }
  g_store.data = std::move(data);
  if (loaded.problem.empty()) return;
  if (loaded.leftAlone) {
    Log::Error("Preferences file " + name + " " + loaded.problem + "; it is left as it is, and nothing is saved over it" +
               (loaded.source == StoreFile::Source::Previous ? "; using the previous copy " + name + StoreFile::PREVIOUS_SUFFIX
                                                             : std::string()));
    return;
  }
  std::string what = "Preferences file " + name + " " + loaded.problem + " (kept as " + name + StoreFile::CORRUPT_SUFFIX + ")";
  if (loaded.source == StoreFile::Source::Previous) {
    Log::Error(what + "; using the previous copy " + name + StoreFile::PREVIOUS_SUFFIX);
  } else if (!g_store.data.empty()) {
    Log::Error(what + "; no good previous copy, kept the " + std::to_string(g_store.data.size()) +
               " values that still read");
  } else {
    Log::Error(what + "; no good previous copy, starting empty");
    return;
  }
  // What was recovered is written back as the file at once, so that it
  // outlasts this run even when the run ends before its next save.
  std::string why;
  if (!StoreFile::Save(path, g_store.data.dump(), g_store.fileIsGood, why))
    StoreFile::ReportFailedSave("the preferences file " + path, why);
}

Json& Data() {
  Engine* cur = Engine::Current();
  // Without an engine the generation counts as 0, so the store also works then.
  uint64_t e = cur ? cur->Generation() : 0;
  std::string path = Files::DataPath(Prefs::FILE_NAME);
  if (g_store.engine != e || g_store.path != path) {
    g_store.engine = e;
    g_store.path = path;
    // A reloaded store may warn afresh about keys the last one already reported.
    g_store.reported.clear();
    LoadStore(path);
  }
  return g_store.data;
}

std::string What() { return "the preferences file " + g_store.path; }

// Writes to g_store.path, which Data() sets, so callers go through Data() first.
bool Save() {
  std::string why;
  if (!StoreFile::Save(g_store.path, g_store.data.dump(), g_store.fileIsGood, why)) {
    StoreFile::ReportFailedSave(What(), why);
    return false;
  }
  return true;
}

}  // namespace

namespace {
// A value out of its type's range is clamped into it, reported once per key
// and store, and never converted with undefined results.
void ReportClamped(std::string_view key, const Json& stored, const std::string& used,
                   const char* what = "out of range") {
  std::string k(key);
  if (!g_store.reported.insert(k).second) return;
  Log::Warning(std::string("Preferences file ") + Prefs::FILE_NAME + ": \"" + k + "\" holds " + stored.dump() + ", " +
               what + "; using " + used);
}

// The stored number of `key`, or nullptr: a value of another kind (a
// string, true, null, a list) is told once and read as the default.
template <class T>
const Json* NumberAt(const Json& d, std::string_view key, T def) {
  auto it = d.find(std::string(key));
  if (it == d.end()) return nullptr;
  if (it->is_number()) return &*it;
  ReportClamped(key, *it, std::to_string(def), "not a number");
  return nullptr;
}
}  // namespace

bool Prefs::ReadFile(const std::string& text, Json& values, std::string& why) {
  Json j;
  if (!ParseDataJson(text, j, why)) {
    why = "is malformed (" + why + ")";
  } else if (!j.is_object()) {
    why = "is not a JSON object";
  } else {
    values = std::move(j);
    return true;
  }
  values = Json::object();
  StoreFile::ForEachMember(text, [&](const std::string& key, std::string_view value) {
    if (value.empty()) return;
    Json v;
    std::string ignored;
    if (ParseDataJson(value, v, ignored)) values[key] = std::move(v);
  });
  return false;
}

int Prefs::Int(std::string_view key, int def) {
  const Json* it = NumberAt(Data(), key, def);
  if (!it) return def;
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
bool Prefs::SetInt(std::string_view key, int value) {
  Data()[std::string(key)] = value;
  return Save();
}
float Prefs::Float(std::string_view key, float def) {
  const Json* it = NumberAt(Data(), key, def);
  if (!it) return def;
  double f = it->get<double>();
  constexpr double HI = std::numeric_limits<float>::max();
  if (f > HI || f < -HI) {
    float v = f > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
    ReportClamped(key, *it, std::to_string(v));
    return v;
  }
  return static_cast<float>(f);
}
bool Prefs::SetFloat(std::string_view key, float value) {
  Data()[std::string(key)] = value;
  return Save();
}
void Prefs::SetIntInBackground(std::string_view key, int value, std::function<void(bool saved)> done) {
  Data()[std::string(key)] = value;
  StoreFile::SaveInBackground(g_store.path, g_store.data.dump(), g_store.fileIsGood, What(),
                              [done = std::move(done)](bool saved, const std::string&) {
                                if (done) done(saved);
                              });
}
std::string Prefs::String(std::string_view key, std::string_view def) {
  Json& d = Data();
  auto it = d.find(std::string(key));
  if (it == d.end() || !it->is_string()) return std::string(def);
  return it->get<std::string>();
}
bool Prefs::SetString(std::string_view key, std::string_view value) {
  Data()[std::string(key)] = std::string(value);
  return Save();
}
const Json& Prefs::Values() { return Data(); }
bool Prefs::Has(std::string_view key) { return Data().contains(std::string(key)); }
void Prefs::Remove(std::string_view key) {
  if (Data().erase(std::string(key)) > 0) Save();
}
void Prefs::Clear() {
  Data() = Json::object();
  Save();
}

}  // namespace platform
