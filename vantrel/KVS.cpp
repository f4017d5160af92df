/*
 * Keeps float, integer and string values by key in memory and stores them as one JSON file. The
 * static calls go through I() to a single service instance, whose I_ methods work on three lists,
 * each paired with a map from key to list position; the two must change together. Init creates the
 * instance when the configuration names a file, and registration loads the data. Setters touch
 * memory alone: the file is written by an explicit save, on deregistration, in Deinit, or right
 * after a damaged file has been recovered.
 */
#include "vantrel/KVS.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/StoreFile.h"
#include "platform/core/LoadHooks.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/TypeRegistry.h"
#include "vantrel/FloatText.h"
#include "vantrel/InvalidOperationError.h"
#include "vantrel/VantrelConfig.h"

namespace vantrel {

namespace {

// Reading with single-precision numbers parses each float token straight to
// a float, so a value written in its shortest form reads back identically.
using FileJson = platform::FloatJson;

// An empty string counts as blank too. The characters are read as unsigned because std::isspace is
// undefined for negative values.
bool IsBlank(const std::string& s) {
  for (unsigned char ch : s)
    if (!std::isspace(ch)) return false;
  return true;
}

void AppendString(std::string& out, const std::string& s) {
  // The replace handler substitutes invalid UTF-8 instead of throwing, so one bad string cannot
  // make the whole save fail.
  out += FileJson(s).dump(-1, ' ', false, FileJson::error_handler_t::replace);
}

// JSON has no infinities or NaN: they are written as the strings
// "Infinity", "-Infinity" and "NaN", which the reader takes back.
void AppendFloat(std::string& out, float v) {
  if (std::isnan(v)) {
    out += "\"NaN\"";
    return;
  }
  if (std::isinf(v)) {
    out += v > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    return;
  }
  if (v == 0 && std::signbit(v)) {
    out += "-0.0";  // "-0" would read as the integer 0
    return;
  }
  char buf[FLOAT_TEXT_MAX];
  // The returned end pointer is used unchecked because FLOAT_TEXT_MAX has room for any float, so
  // the nullptr result for a text that does not fit cannot occur.
  out.append(buf, FloatToChars(buf, buf + sizeof buf, v));
}

// Writes one named list in its stored order, for example "ints":[{"key":"a","val":1}]. The name
// goes out unescaped and must not contain characters that JSON would need escaped.
template <class Entry, class AppendVal>
void AppendList(std::string& out, const char* name, const std::vector<Entry>& list, AppendVal appendVal) {
  out += '"';
  out += name;
  out += "\":[";
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    out += "{\"key\":";
    AppendString(out, list[i].key);
    out += ",\"val\":";
    appendVal(out, list[i].val);
    out += '}';
  }
  out += ']';
}

// The place is a path into the file such as ints/2/val, so the logged problem points at the entry
// that failed.
[[noreturn]] void Malformed(const std::string& place, const std::string& what) {
  throw std::runtime_error(place + ": " + what);
}

template <class Entry, class ReadVal>
void ReadList(const FileJson& root, const char* name, std::vector<Entry>& out, ReadVal readVal) {
  auto it = root.find(name);
  // A missing or null list reads as empty. Anything else of the wrong shape throws and rejects the
  // whole text, not just the entry.
  if (it == root.end() || it->is_null()) return;
  if (!it->is_array()) Malformed(name, "expected an array");
  out.reserve(it->size());
  for (size_t i = 0; i < it->size(); ++i) {
    const FileJson& e = (*it)[i];
    std::string place = std::string(name) + "/" + std::to_string(i);
    if (!e.is_object()) Malformed(place, "expected an object");
    auto key = e.find("key");
    if (key == e.end() || !key->is_string()) Malformed(place + "/key", "expected a string");
    auto val = e.find("val");
    if (val == e.end()) Malformed(place + "/val", "missing");
    Entry entry;
    entry.key = key->get<std::string>();
    readVal(*val, entry.val, place + "/val");
    out.push_back(std::move(entry));
  }
}

// When a list holds the same key twice, the later position wins: for a=1 followed by a=2 the map
// sends a to position 1, and lookups give 2.
void BuildIndex(const auto& list, std::unordered_map<std::string, int>& map) {
  map.clear();
  for (size_t i = 0; i < list.size(); ++i) map[list[i].key] = static_cast<int>(i);
}

template <class Entry, class V>
void SetIn(std::vector<Entry>& list, std::unordered_map<std::string, int>& map, const std::string& key, V value) {
  auto it = map.find(key);
  if (it != map.end()) {
    // Overwriting keeps the entry's place, so the positions stored for other keys stay valid.
    list[static_cast<size_t>(it->second)] = Entry{key, std::move(value)};
    return;
  }
  // The size before push_back is the position the new entry is about to take, so this line has to
  // come first.
  map[key] = static_cast<int>(list.size());
  list.push_back(Entry{key, std::move(value)});
}

// Removes the key's entry; the entries after it move up one place, and so
// do their positions in the map.
template <class Entry>
bool DeleteFrom(std::vector<Entry>& list, std::unordered_map<std::string, int>& map, const std::string& key) {
  auto it = map.find(key);
  if (it == map.end()) return false;
  // The position is copied out because erasing from the map invalidates the iterator.
  int p = it->second;
  map.erase(it);
  list.erase(list.begin() + p);
  // Deleting b from a, b, c removes position 1: c goes from 2 to 1 and a stays at 0. The loop
  // visits the whole map, so a delete costs time in proportion to the number of keys of that type.
  for (auto& [k, pos] : map)
    if (pos > p) --pos;
  return true;
}

template <class Entry, class V>
V GetFrom(const std::vector<Entry>& list, const std::unordered_map<std::string, int>& map, const std::string& key,
          V defaultValue) {
  // Uses find rather than operator[], so asking for an unknown key returns the default without
  // adding an entry.
  auto it = map.find(key);
  return it == map.end() ? defaultValue : list[static_cast<size_t>(it->second)].val;
}

}  // namespace

// ---- Static API ------------------------------------------------------------------

KVS& KVS::I() {
  KVS* k = _iBacking.Get();
  if (!k) throw InvalidOperationError(NOT_CONFIGURED);
  return *k;
}

// Lets callers test for a store first, where I() would throw.
bool KVS::Configured() { return _iBacking.Get() != nullptr; }

std::string KVS::FilePath() {
  VantrelConfig* cfg = VantrelConfig::I();
  if (!cfg || !cfg->kvs) throw InvalidOperationError(NOT_CONFIGURED);
  return platform::Files::DataPath(cfg->kvs->defaultFilename);
}

// Values may be changed through this reference, but entries must not be added, removed or
// reordered, because nothing here rebuilds the position maps. The overload that takes a Data does
// rebuild them.
KVS::Data& KVS::RawData() { return I()._data; }
void KVS::RawData(Data data) { I().UseData(std::move(data)); }
float KVS::GetFloat(const std::string& key, float defaultValue) { return I().I_GetFloat(key, defaultValue); }
int32_t KVS::GetInt(const std::string& key, int32_t defaultValue) { return I().I_GetInt(key, defaultValue); }
std::string KVS::GetString(const std::string& key, const std::string& defaultValue) {
  return I().I_GetString(key, defaultValue);
}
void KVS::SetFloat(const std::string& key, float value) { I().I_SetFloat(key, value); }
void KVS::SetInt(const std::string& key, int32_t value) { I().I_SetInt(key, value); }
void KVS::SetString(const std::string& key, const std::string& value) { I().I_SetString(key, value); }
bool KVS::HasKey(const std::string& key) { return I().I_HasKey(key); }
void KVS::DeleteKey(const std::string& key) { I().I_DeleteKey(key); }
void KVS::DeleteAll() { I().I_DeleteAll(); }
void KVS::Save() { I().I_Save(); }
void KVS::SaveInBackground(SaveDone done) { I().I_SaveInBackground(std::move(done)); }

// Passes the instance's save event on to the static one, so subscribers to onSave need no
// instance.
void KVS::TriggerStaticOnSave() { onSave.Fire(); }

void KVS::Init() {
  _quittingHandler.Subscribe();
  if (_iBacking) return;
  VantrelConfig* cfg = VantrelConfig::I();
  // Without a configuration or with a blank file name no store is created, and the static calls
  // that go through I() throw InvalidOperationError.
  if (!cfg || !cfg->kvs || IsBlank(cfg->kvs->defaultFilename)) return;
  KVS* store = CreateServiceObject();
  if (!store) return;
  _iBacking = store;
  store->I_onSave.Subscribe(platform::Callback::Of(&KVS::TriggerStaticOnSave));
}

void KVS::Deinit() {
  _quittingHandler.Unsubscribe();
  // Save what was set since the last save, so that quitting loses nothing
  // (the user volumes are set without a save of their own).
  if (KVS* store = _iBacking.Get()) {
    // A failed save must not escape here, or the instance below would not be destroyed.
    try {
      store->I_Save();
    } catch (const std::exception&) {
      // Already logged and counted as a failed save.
    }
  }
  DestroyInstance();
}

// ---- Instance API ------------------------------------------------------------------

float KVS::I_GetFloat(const std::string& key, float defaultValue) const {
  return GetFrom(_data.floats, _floatIndices, key, defaultValue);
}
int32_t KVS::I_GetInt(const std::string& key, int32_t defaultValue) const {
  return GetFrom(_data.ints, _intIndices, key, defaultValue);
}
std::string KVS::I_GetString(const std::string& key, const std::string& defaultValue) const {
  return GetFrom(_data.strs, _strIndices, key, defaultValue);
}
void KVS::I_SetFloat(const std::string& key, float value) { SetIn(_data.floats, _floatIndices, key, value); }
void KVS::I_SetInt(const std::string& key, int32_t value) { SetIn(_data.ints, _intIndices, key, value); }
void KVS::I_SetString(const std::string& key, const std::string& value) { SetIn(_data.strs, _strIndices, key, value); }

bool KVS::I_HasKey(const std::string& key) const {
  return _floatIndices.count(key) || _intIndices.count(key) || _strIndices.count(key);
}

void KVS::I_DeleteKey(const std::string& key) {
  // The lists are searched as floats, ints, strings, and the first hit ends the call. Setters do
  // not look at the other types, so a key set both as a float and as an int needs two calls before
  // HasKey returns false.
  if (DeleteFrom(_data.floats, _floatIndices, key)) return;
  if (DeleteFrom(_data.ints, _intIndices, key)) return;
  DeleteFrom(_data.strs, _strIndices, key);
}

void KVS::I_DeleteAll() {
  std::string path = FilePath();
  platform::SaveQueue::Wait();  // a save still on its way would bring the file back
  platform::Files::Delete(path);
  // The previous copy has to go as well, since loading falls back to it and would bring the
  // deleted values back.
  platform::Files::Delete(path + platform::StoreFile::PREVIOUS_SUFFIX);
  // With both files deleted there is no known good file left, and the later saves that receive
  // this shared flag must see that.
  _fileIsGood->store(false);
  UseData(Data{});
}

void KVS::I_Save() {
  std::string path = FilePath();
  std::string why;
  // The save event fires after a successful write only. A failure is reported first and then
  // thrown, so callers have to expect std::runtime_error.
  if (!platform::StoreFile::Save(path, ToJson(_data), _fileIsGood, why)) {
    platform::StoreFile::ReportFailedSave(What(path), why);
    throw std::runtime_error(CannotWrite(path, why));
  }
  I_onSave.Fire();
}

void KVS::I_SaveInBackground(SaveDone done) {
  std::string path = FilePath();
  // The completion may run after the store is gone, so it holds a Ref and checks it instead of
  // using this.
  platform::Ref<KVS> self(this);
  // The JSON text is built before the call, so values set while the save is under way are not part
  // of it.
  platform::StoreFile::SaveInBackground(
      path, ToJson(_data), _fileIsGood, What(path),
      [self, path, done = std::move(done)](bool saved, const std::string& why) {
        if (saved)
          if (KVS* store = self.Get()) store->I_onSave.Fire();
        // The caller's callback runs even when the store no longer exists, after the save event,
        // and gets an empty message on success.
        if (done) done(saved, saved ? std::string() : CannotWrite(path, why));
      });
}

std::string KVS::What(const std::string& path) { return "the key-value store \"" + path + "\""; }
std::string KVS::CannotWrite(const std::string& path, const std::string& why) {
  return "Cannot write \"" + path + "\": " + why;
}

// ---- Lifecycle ------------------------------------------------------------------

void KVS::OnRegistered() {
  // On a repeated registration the values in memory are kept, since they may be newer than the
  // file; just the position maps are rebuilt.
  if (_hasLoadedFromDisk) SetupIndices();
  else LoadFromDisk();
}

void KVS::OnDeregistered() { I_Save(); }

void KVS::LoadFromDisk() {
  // Set before the read, so a later registration does not load again over values in memory.
  _hasLoadedFromDisk = true;
  Data data;
  const std::string path = FilePath();
  platform::StoreFile::Loaded loaded = platform::StoreFile::Load(path, [&](const std::string& text, std::string& why) {
    try {
      // The assignment happens after FromJson has returned, so a text that fails halfway leaves
      // nothing half-read in data.
      data = FromJson(text);
      return true;
    } catch (const std::exception& e) {
      why = e.what();
      return false;
    }
  });
  // The file counts as good only if it was itself the source; after a fallback or a failed read
  // the flag starts out false.
  _fileIsGood = platform::StoreFile::MakeKnownGood(loaded.source == platform::StoreFile::Source::Current);
  if (!loaded.problem.empty()) {
    const std::string name = std::filesystem::path(path).filename().string();
    // This branch returns before the write-back at the end of the method, which would otherwise
    // replace the file that is to stay untouched.
    if (loaded.leftAlone) {
      platform::Log::Error(name + " " + loaded.problem + "; it is left as it is, and nothing is saved over it" +
                           (loaded.source == platform::StoreFile::Source::Previous
                                ? "; using the previous copy " + name + platform::StoreFile::PREVIOUS_SUFFIX
                                : std::string()));
      UseData(std::move(data));
      return;
    }
    const std::string kept = " (kept as " + name + platform::StoreFile::CORRUPT_SUFFIX + ")";
    // The sources are tried from best to worst: a readable previous copy, which is already in
    // data, then the single values that Salvage can pull from the damaged text, and finally an
    // empty store.
    if (loaded.source == platform::StoreFile::Source::Previous) {
      platform::Log::Error(name + " cannot be read: " + loaded.problem + kept + "; using the previous copy " + name +
                           platform::StoreFile::PREVIOUS_SUFFIX);
    } else if (data = Salvage(loaded.damaged); !data.floats.empty() || !data.ints.empty() || !data.strs.empty()) {
      platform::Log::Error(name + " cannot be read: " + loaded.problem + kept + "; no good previous copy, kept the " +
                           std::to_string(data.floats.size() + data.ints.size() + data.strs.size()) +
                           " values that still read");
    } else {
      platform::Log::Error(std::string(NUKING) + loaded.problem + kept);
    }
  }
  // An empty result after a failed read does not count as recovered, so nothing is written back
  // for it. A previous copy counts even if it holds no values.
  const bool recovered = !loaded.problem.empty() && (loaded.source == platform::StoreFile::Source::Previous ||
                                                     !data.floats.empty() || !data.ints.empty() || !data.strs.empty());
  UseData(std::move(data));
  // What was recovered is written back as the file at once, so that a run
  // cut short before its next save does not lose the recovery.
  if (recovered) {
    // Saves through StoreFile directly instead of I_Save: a failure is reported without throwing
    // out of the load, and no save event fires.
    std::string why;
    if (!platform::StoreFile::Save(path, ToJson(_data), _fileIsGood, why))
      platform::StoreFile::ReportFailedSave(What(path), why);
  }
}

KVS::Data KVS::Salvage(const std::string& damaged) {
  Data data;
  std::vector<KVFloat>* floats = nullptr;
  std::vector<KVInt>* ints = nullptr;
  std::vector<KVString>* strs = nullptr;
  std::optional<std::string> key;
  platform::StoreFile::ForEachMember(damaged, [&](const std::string& name, std::string_view raw) {
    // A member without raw text selects the target list. Any name other than the three clears the
    // target, so pairs found beneath it are dropped.
    if (raw.empty()) {
      floats = name == "floats" ? &data.floats : nullptr;
      ints = name == "ints" ? &data.ints : nullptr;
      strs = name == "strs" ? &data.strs : nullptr;
      key.reset();
      return;
    }
    // Parsing with exceptions turned off yields a discarded value for broken text. It is not a
    // string, so a broken key is forgotten and the value after it is skipped.
    FileJson v = FileJson::parse(raw, nullptr, false);
    if (name == "key") {
      key = v.is_string() ? std::optional<std::string>(v.get<std::string>()) : std::nullopt;
      return;
    }
    if (name != "val" || !key) return;
    // One entry of the file's own format, each value checked as on loading.
    std::string entry = "{\"x\":[{\"key\":" + FileJson(*key).dump() + ",\"val\":" + std::string(raw) + "}]}";
    std::string list = floats ? "floats" : ints ? "ints" : strs ? "strs" : "";
    // A key serves one value; a second val without a key of its own is ignored.
    key.reset();
    if (list.empty()) return;
    // Index 2 is the x in the text built above, after the brace and the quote. For key a and value
    // 7 in the ints the result is {"ints":[{"key":"a","val":7}]}.
    entry.replace(2, 1, list);
    try {
      Data one = FromJson(entry);
      for (auto& e : one.floats) data.floats.push_back(std::move(e));
      for (auto& e : one.ints) data.ints.push_back(std::move(e));
      for (auto& e : one.strs) data.strs.push_back(std::move(e));
    } catch (const std::exception&) {
      // A value of the wrong kind for its list: not salvaged.
    }
  });
  return data;
}

void KVS::SetupIndices() {
  BuildIndex(_data.floats, _floatIndices);
  BuildIndex(_data.ints, _intIndices);
  BuildIndex(_data.strs, _strIndices);
}

// Replaces the whole content and rebuilds the maps, since the positions of the old lists mean
// nothing for the new ones.
void KVS::UseData(Data data) {
  _data = std::move(data);
  SetupIndices();
}

// ---- File format ------------------------------------------------------------------

std::string KVS::ToJson(const Data& data) {
  std::string out;
  // A size estimate that saves reallocations, 384 bytes for ten entries for example. Longer keys
  // or strings simply make the text grow.
  out.reserve(64 + 32 * (data.floats.size() + data.ints.size() + data.strs.size()));
  out += '{';
  AppendList(out, "floats", data.floats, AppendFloat);
  out += ',';
  AppendList(out, "ints", data.ints, [](std::string& o, int32_t v) { o += std::to_string(v); });
  out += ',';
  AppendList(out, "strs", data.strs, AppendString);
  out += '}';
  return out;
}

// Strict reader for the format that ToJson writes. The first problem throws, and the caller
// decides whether to fall back or to salvage.
KVS::Data KVS::FromJson(const std::string& text) {
  // Members other than the three lists are ignored, whatever they hold.
  FileJson root;
  std::string why;
  if (!platform::ParseDataJson(text, root, why)) throw std::runtime_error(why);
  if (!root.is_object()) Malformed("(top)", "expected an object");
  Data data;
  ReadList(root, "floats", data.floats, [](const FileJson& v, float& out, const std::string& place) {
    if (v.is_number()) {
      out = v.get<float>();
      // Infinity is accepted in its string form alone; a number too large for a float is an error.
      if (!std::isfinite(out)) Malformed(place, "out of the float range");
      return;
    }
    if (v.is_string()) {
      const auto& text = v.get_ref<const std::string&>();
      if (text == "NaN") out = std::numeric_limits<float>::quiet_NaN();
      else if (text == "Infinity") out = std::numeric_limits<float>::infinity();
      else if (text == "-Infinity") out = -std::numeric_limits<float>::infinity();
      else Malformed(place, "expected a number");
      return;
    }
    Malformed(place, "expected a number");
  });
  ReadList(root, "ints", data.ints, [](const FileJson& v, int32_t& out, const std::string& place) {
    if (!v.is_number_integer()) Malformed(place, "expected an integer");
    // Unsigned values are compared as unsigned first: 18446744073709551615 read as a signed 64-bit
    // integer would turn into -1 and pass the range check.
    if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)
                               : (v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX))
      Malformed(place, "out of the 32-bit range");
    out = static_cast<int32_t>(v.get<int64_t>());
  });
  ReadList(root, "strs", data.strs, [](const FileJson& v, std::string& out, const std::string& place) {
    if (!v.is_string()) Malformed(place, "expected a string");
    out = v.get<std::string>();
  });
  return data;
}

void KVS::Describe(platform::TypeBuilder<KVS>&) {}

ZK_COMPONENT(KVS, "KVS");
ZK_LOAD_HOOK(-900, &KVS::Init);

}  // namespace vantrel
