#pragma once
// The game's configuration asset ("GameConfig") and the game-wide state that
// hangs off it: resource buckets, object ids, the spawn-check layer, the
// stored high score and the music fade. Everything is static; the asset is
// loaded on first use and the whole cache is replaced at every engine start.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Resources.h"

namespace platform {
class SoundMixer;
}  // namespace platform

namespace zarnock {

class GameConfig : public platform::Asset {
 public:
  static constexpr const char* KIND = "config";
  static constexpr const char* RESOURCE_PATH = "GameConfig";
  static constexpr const char* PP_HIGHSCORE = "highScore";
  static constexpr const char* SPAWN_CHECK_LAYER_NAME = "DeathTrashSpawnCheck";
  static constexpr float MUSIC_VOLUME_ON = -10.0f;
  static constexpr float MUSIC_VOLUME_OFF = -80.0f;
  static constexpr const char* MUSIC_VOLUME_PARAMETER = "MusicVolume";
  static constexpr float MUSIC_FADE_SECONDS = 1.0f;

  using Bucket = std::vector<std::string>;
  using BucketMap = std::unordered_map<std::string, Bucket>;

  /// Designer data: one (bucket name, template path) pair per item.
  struct AutoPopulated {
    struct ResourceBucketItem {
      std::string type;
      std::string path;
    };
    std::vector<ResourceBucketItem> resourceBucketItems;
  };

  /// All static state; replaced as a whole by HandleDomainReload.
  struct StaticCache {
    std::shared_ptr<GameConfig> i;
    int spawnCheckLayer = -1;
    int id = 0;
    std::unique_ptr<const BucketMap> resourceBuckets;
    bool reportedNegativeHighScore = false;
    bool checkedBoard = false;  // the best was compared with the board's top
  };

  static std::shared_ptr<GameConfig> FromJson(const platform::Json& json, platform::AssetContext& ctx);

  /// The number of the layer "DeathTrashSpawnCheck", or -1 when the physics
  /// settings do not name it (looked up again on every call then).
  static int SpawnCheckLayer();
  /// Bucket name -> template paths in the asset's order; built on first use.
  /// Throws ContentError when the asset cannot be loaded.
  static const BucketMap& ResourceBuckets();
  /// The bucket, or nullptr when the asset does not define it.
  static const Bucket* FindBucket(std::string_view name);
  /// The bucket; a missing or empty bucket throws a ContentError naming it.
  static const Bucket& RequireBucket(std::string_view name);
  /// The game's master mixer (the asset's "_masterMixer"), or nullptr.
  static std::shared_ptr<platform::SoundMixer> Mixer();
  /// Fades the mixer's "MusicVolume" to -10 dB (`on`) or -80 dB over one
  /// second of unscaled time, on a chain that survives scene loads. Fades
  /// are never cancelled; overlapping ones each end at their own target.
  static void FadeMusicVolume(bool on);
  /// Hands out consecutive ids, 0 first after every engine start and
  /// every game start (RestartIDs).
  static int NewID();
  static void RestartIDs() { _sc.id = 0; }
  /// The stored best score, 0 when none is stored.
  static int HighScore();
  /// Keeps the best score at once and saves it off the frame; `done` hears
  /// on the frame thread, a frame or so later, whether it reached the file
  /// (a failed save is logged and counted).
  static void SetHighScore(int score, std::function<void(bool saved)> done = {});
  /// Load-time reset: a fresh cache, 144 fps target, screen never sleeps.
  static void HandleDomainReload();

  const AutoPopulated& Auto() const { return _auto; }

 private:
  /// The cached asset, (re)loaded when absent or destroyed; throws
  /// ContentError when "GameConfig" is missing or malformed.
  static GameConfig& I();

  static StaticCache _sc;
  AutoPopulated _auto;
  std::shared_ptr<platform::SoundMixer> _masterMixer;
};

}  // namespace zarnock
