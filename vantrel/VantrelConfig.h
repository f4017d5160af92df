#pragma once
// The library's configuration asset (resource path "VantrelConfig", kind
// "vantrel-config"): whether the key-value store and the volume service
// exist, and their settings.
//
//   { "kind": "vantrel-config",
//     "kvs": { "defaultFilename": "kvs.dat" },        // null, or a blank name: no store
//     "volumes": [ { "ref": "Music", "mixer": "Audio/MasterMixer",
//                    "mixerVolumeKey": "UserMusicVolume" } ],
//     "testing": { "flagOverrides": { "overridePlatform": false,
//                  "platform": "Android", "overrideFPS": false, "fps": 30 } } }
//
// Every top-level member is optional; a missing "kvs" is the default record.
// Each volume needs all three members, and its mixer that parameter. A bad
// member (an unknown one, a bad "kvs" or "testing", one bad volume) is
// logged with the file and the place and left out or at its default; the
// rest of the file still applies. Only a file that is no JSON object at all
// reads as no configuration.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/PlatformInfo.h"
#include "platform/core/Resources.h"
#include "vantrel/QuittingHandler.h"

namespace platform {
class SoundMixer;
}

namespace vantrel {

class VantrelConfig : public platform::Asset {
 public:
  static constexpr const char* KIND = "vantrel-config";
  static constexpr const char* RESOURCE_PATH = "VantrelConfig";

  struct KVS {
    /// The store's file inside the data folder; blank means no store.
    std::string defaultFilename = "kvs.dat";
  };
  struct Volume {
    /// The name callers address this volume by.
    std::string ref;
    std::shared_ptr<platform::SoundMixer> mixer;
    /// The mixer's exposed volume parameter, in decibels.
    std::string mixerVolumeKey;
  };
  struct Testing {
    struct FlagOverrides {
      bool overridePlatform = false;
      platform::PlatformKind platform = platform::PlatformKind::Unknown;
      bool overrideFPS = false;
      float fps = 0;
    };
    FlagOverrides flagOverrides;
  };

  /// Set by code to replace the asset from the resource path; wins while it
  /// is set and not destroyed.
  static inline std::shared_ptr<VantrelConfig> loadOverride;

  /// The configuration in force, or nullptr. Loads and caches the asset on
  /// first use; without one, every call tries again. Malformed content is
  /// logged once per engine start and reads as no configuration.
  static VantrelConfig* I();
  /// Load-time hook: forgets the previous run's asset and subscribes Deinit
  /// to the quitting event.
  static void Init();
  /// Quitting handler: clears the cache and unsubscribes itself.
  static void Deinit();

  static std::shared_ptr<VantrelConfig> FromJson(const platform::Json& json, platform::AssetContext& ctx);

  /// Configuration of the key-value store; nullptr when the asset says null.
  std::shared_ptr<KVS> kvs = std::make_shared<KVS>();
  /// The mixer volumes the volume service controls; may be empty.
  std::vector<Volume> volumes;
  Testing testing;

 private:
  static inline std::shared_ptr<VantrelConfig> _iBacking;
  static inline bool _loadFailed = false;
  static inline QuittingHandler _quittingHandler{&VantrelConfig::Deinit};
};

}  // namespace vantrel
