#pragma once
// The persistent key-value store: three independent typed tables (float,
// int, string), kept in memory as lists with a key-to-position map each, and
// saved as one compact JSON file in the data folder:
//
//   {"floats":[{"key":"a","val":0.5}],"ints":[],"strs":[]}
//
// A service object created by its load-time hook, and only when
// VantrelConfig names a file. Values change in memory only; the file is
// written by Save (or off the frame by SaveInBackground) and by the
// registered instance's disable, removed by
// DeleteAll (with its previous copy), and read once per instance when it
// first registers. At quit the quitting handler saves, then clears the registration
// before the object is disabled, so nothing set since the last Save is lost.
//
// The file is a StoreFile: saves are atomic and keep the previous good copy
// ("kvs.dat.bak"). A file that cannot be read is logged and kept aside as
// "kvs.dat.corrupt"; the store then takes the previous copy, else the
// entries the damaged file still holds, else starts empty ("nuking").
//
// Every static operation except Configured and FilePath throws
// InvalidOperationError when no store is registered.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/StoreFile.h"
#include "vantrel/QuittingHandler.h"
#include "vantrel/ServiceObject.h"

namespace platform {
template <class C>
class TypeBuilder;
}

namespace vantrel {

class KVS final : public ServiceObject<KVS> {
 public:
  static constexpr const char* OBJECT_NAME = "KVS";
  static constexpr int EXEC_ORDER = -10000;
  static constexpr bool HIDDEN = true;
  static constexpr const char* DUPLICATE_WARNING = "KVS duplicated, self-destructing";
  static constexpr bool ANY_REGISTERED_IS_DUPLICATE = false;
  static constexpr const char* NOT_CONFIGURED = "Cannot use KVS without setting up VantrelConfig.kvs";
  static constexpr const char* NUKING = "Failed to convert saved data from JSON, nuking! Exception:\n";

  struct KVFloat {
    std::string key;
    float val = 0;
  };
  struct KVInt {
    std::string key;
    int32_t val = 0;
  };
  struct KVString {
    std::string key;
    std::string val;
  };
  /// Exactly what the file holds.
  struct Data {
    std::vector<KVFloat> floats;
    std::vector<KVInt> ints;
    std::vector<KVString> strs;
  };

  /// Raised after every save of the store created at start-up.
  static inline platform::Event onSave;
  /// Raised after every save by this instance.
  platform::Event I_onSave;

  // ---- Static API --------------------------------------------------------------
  /// A registered, live store exists.
  static bool Configured();
  /// The file's full path; throws InvalidOperationError without a
  /// configuration that has a kvs record.
  static std::string FilePath();
  /// The live record (not a copy). Changes made through it reach the maps
  /// only at the next rebuild (RawData write, or the next enable).
  static Data& RawData();
  /// Takes the record and rebuilds the maps.
  static void RawData(Data data);
  static float GetFloat(const std::string& key, float defaultValue = 0);
  static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
  static std::string GetString(const std::string& key, const std::string& defaultValue = {});
  static void SetFloat(const std::string& key, float value);
  static void SetInt(const std::string& key, int32_t value);
  static void SetString(const std::string& key, const std::string& value);
  /// The key holds a value of any of the three types.
  static bool HasKey(const std::string& key);
  /// Removes the key from the first table (float, int, string) that has it.
  static void DeleteKey(const std::string& key);
  /// Deletes the file at once and empties the store.
  static void DeleteAll();
  /// Writes the file atomically; a failed write throws std::runtime_error
  /// and raises no save event.
  static void Save();
  /// Hears whether a background save reached the file; `why` is the
  /// message a failed Save would throw.
  using SaveDone = std::function<void(bool saved, const std::string& why)>;
  /// Takes the record's bytes now and writes them off the frame (see
  /// platform::SaveQueue), in order with every other save. When the result
  /// arrives on the frame thread, a frame or so later: a failure is logged
  /// and counted as a failed Save's is, a success raises the save events;
  /// then `done` hears which.
  static void SaveInBackground(SaveDone done = {});

  /// Load-time hook: subscribes Deinit to the quitting event, then creates
  /// the store when the configuration names a file.
  static void Init();
  /// Quitting handler: unsubscribes, saves (a failed write is logged),
  /// destroys the store's object and clears the registration at once.
  static void Deinit();

  // ---- Instance API --------------------------------------------------------------
  float I_GetFloat(const std::string& key, float defaultValue) const;
  int32_t I_GetInt(const std::string& key, int32_t defaultValue) const;
  std::string I_GetString(const std::string& key, const std::string& defaultValue) const;
  void I_SetFloat(const std::string& key, float value);
  void I_SetInt(const std::string& key, int32_t value);
  void I_SetString(const std::string& key, const std::string& value);
  bool I_HasKey(const std::string& key) const;
  void I_DeleteKey(const std::string& key);
  void I_DeleteAll();
  void I_Save();
  void I_SaveInBackground(SaveDone done);

  // ---- The file format -------------------------------------------------------
  /// The compact JSON text of a record. Floats are written in their
  /// shortest form that reads back as the same single-precision value;
  /// infinities and NaN, which JSON lacks, as "Infinity", "-Infinity", "NaN".
  static std::string ToJson(const Data& data);
  /// Reads a record; throws on text that is not one. Members may come in any
  /// order, unknown ones are ignored and a missing list is empty.
  static Data FromJson(const std::string& text);
  /// The entries of a damaged file that still read, each checked as FromJson
  /// checks it.
  static Data Salvage(const std::string& damaged);

  static void Describe(platform::TypeBuilder<KVS>&);

 private:
  using IndexMap = std::unordered_map<std::string, int>;

  static KVS& I();
  static std::string What(const std::string& path);
  static std::string CannotWrite(const std::string& path, const std::string& why);
  static void TriggerStaticOnSave();

  void OnRegistered() override;
  void OnDeregistered() override;
  void LoadFromDisk();
  void SetupIndices();
  void UseData(Data data);

  static inline QuittingHandler _quittingHandler{&KVS::Deinit};

  bool _hasLoadedFromDisk = false;
  // The file on disk is one this store read or wrote (shared with the saves
  // on their way).
  platform::StoreFile::KnownGood _fileIsGood = platform::StoreFile::MakeKnownGood(false);
  Data _data;
  IndexMap _floatIndices;
  IndexMap _intIndices;
  IndexMap _strIndices;
};

}  // namespace vantrel
