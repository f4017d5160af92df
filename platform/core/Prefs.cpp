#include "platform/core/Prefs.h"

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

int Prefs::GetInt(std::string_view key, int def) {
  Json& d = Data();
  auto it = d.find(std::string(key));
  if (it == d.end() || !it->is_number()) return def;
  return it->is_number_integer() ? it->get<int>() : static_cast<int>(it->get<double>());
}
void Prefs::SetInt(std::string_view key, int value) {
  Data()[std::string(key)] = value;
  Save();
}
float Prefs::GetFloat(std::string_view key, float def) {
  Json& d = Data();
  auto it = d.find(std::string(key));
  if (it == d.end() || !it->is_number()) return def;
  return it->get<float>();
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
