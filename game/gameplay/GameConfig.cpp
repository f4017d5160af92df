/*
 * Reads the configuration asset and serves the game-wide values built on it. Accessors go through
 * I(), which loads the asset on demand, and keep what they derive in one static cache: buckets,
 * layer number, ids and one-time flags. HandleDomainReload replaces that cache as a whole, so each
 * value is worked out afresh afterwards. The best score lives in the preferences instead and is
 * compared with the stored scores board once per cache.
 */
#include "game/gameplay/GameConfig.h"

#include <vector>

#include "game/gameplay/ScoresBoard.h"

#include "platform/audio/SoundMixer.h"
#include "platform/core/Layers.h"
#include "platform/core/LoadHooks.h"
#include "platform/core/Prefs.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "vantrel/Async.h"
#include "vantrel/KVS.h"

namespace zarnock {

using platform::Json;

namespace {

std::string ReadItemString(const Json& item, const char* member, const std::string& place,
                           platform::AssetContext& ctx) {
  auto it = item.find(member);
  // The dereference below the check relies on Fail not returning, since the iterator may be at the
  // end.
  if (it == item.end() || !it->is_string() || it->get<std::string>().empty())
    ctx.Fail(place + "/" + member, "expected a non-empty string");
  return it->get<std::string>();
}

}  // namespace

GameConfig::StaticCache GameConfig::_sc;

std::shared_ptr<GameConfig> GameConfig::FromJson(const Json& json, platform::AssetContext& ctx) {
  auto config = std::make_shared<GameConfig>();
  // A missing or null mixer is accepted and leaves the pointer null; a path that is given must
  // load.
  if (auto mixer = json.find("_masterMixer"); mixer != json.end() && !mixer->is_null()) {
    if (!mixer->is_string()) ctx.Fail("/_masterMixer", "expected a resource path");
    config->_masterMixer = platform::Resources::Load<platform::SoundMixer>(mixer->get<std::string>());
    if (!config->_masterMixer) ctx.Fail("/_masterMixer", "no mixer at resource path \"" + mixer->get<std::string>() + "\"");
  }
  auto autoIt = json.find("_auto");
  // Without this section, or without its item list, the config is valid but has no buckets.
  if (autoIt == json.end()) return config;
  if (!autoIt->is_object()) ctx.Fail("/_auto", "expected an object");
  auto items = autoIt->find("resourceBucketItems");
  if (items == autoIt->end()) return config;
  if (!items->is_array()) ctx.Fail("/_auto/resourceBucketItems", "expected an array");
  config->_auto.resourceBucketItems.reserve(items->size());
  for (size_t i = 0; i < items->size(); ++i) {
    const Json& item = (*items)[i];
    // Errors point at the exact entry: a third item lacking its path is reported at
    // /_auto/resourceBucketItems/2/path.
    std::string place = "/_auto/resourceBucketItems/" + std::to_string(i);
    if (!item.is_object()) ctx.Fail(place, "expected {\"type\": bucket, \"path\": template}");
    config->_auto.resourceBucketItems.push_back(
        {ReadItemString(item, "type", place, ctx), ReadItemString(item, "path", place, ctx)});
  }
  return config;
}

GameConfig& GameConfig::I() {
  if (!_sc.i || !_sc.i->IsAlive()) _sc.i = platform::Resources::Require<GameConfig>(RESOURCE_PATH);
  return *_sc.i;
}

int GameConfig::SpawnCheckLayer() {
  // -1 means both "not looked up yet" and "no such layer", so only a found number is cached.
  if (_sc.spawnCheckLayer == -1) _sc.spawnCheckLayer = platform::Layers::NumberOf(SPAWN_CHECK_LAYER_NAME);
  return _sc.spawnCheckLayer;
}

const GameConfig::BucketMap& GameConfig::ResourceBuckets() {
  if (_sc.resourceBuckets) return *_sc.resourceBuckets;
  // Filled locally and stored only when complete: if loading the asset throws, the cache stays
  // empty and the next call tries again. Items sharing a type are appended to one bucket,
  // duplicates included.
  auto buckets = std::make_unique<BucketMap>();
  for (const auto& item : I()._auto.resourceBucketItems) (*buckets)[item.type].push_back(item.path);
  _sc.resourceBuckets = std::move(buckets);
  return *_sc.resourceBuckets;
}

const GameConfig::Bucket* GameConfig::FindBucket(std::string_view name) {
  const BucketMap& buckets = ResourceBuckets();
  auto it = buckets.find(std::string(name));
  return it == buckets.end() ? nullptr : &it->second;
}

const GameConfig::Bucket& GameConfig::RequireBucket(std::string_view name) {
  const Bucket* bucket = FindBucket(name);
  // An empty bucket is refused like a missing one, so callers can pick an entry without checking
  // the size.
  if (!bucket || bucket->empty())
    throw platform::ContentError(platform::Resources::FileName(RESOURCE_PATH), "/_auto/resourceBucketItems",
                                 "no resource bucket \"" + std::string(name) + "\"");
  return *bucket;
}

std::shared_ptr<platform::SoundMixer> GameConfig::Mixer() { return I()._masterMixer; }

void GameConfig::FadeMusicVolume(bool on) {
  std::shared_ptr<platform::SoundMixer> mixer = Mixer();
  if (!mixer) {
    platform::Log::Error("GameConfig has no _masterMixer: the music cannot fade");
    return;
  }
  float start = 0;
  mixer->ParameterDb(MUSIC_VOLUME_PARAMETER, start);
  // Starting from the current level lets a fade begin midway without a jump. From -80 dB to on,
  // change is 70, so t = 0.5 gives -45 dB.
  float change = (on ? MUSIC_VOLUME_ON : MUSIC_VOLUME_OFF) - start;
  // The lambda holds its own shared pointer, keeping the mixer alive until the fade is done, even
  // if the cache is replaced.
  vantrel::Async::Create()->Lerp(
      MUSIC_FADE_SECONDS, [mixer, start, change](float t) { mixer->SetParameterDb(MUSIC_VOLUME_PARAMETER, start + change * t); },
      vantrel::TimeMode::Unscaled);
}

int GameConfig::NewID() { return _sc.id++; }

int GameConfig::HighScore() {
  int stored = platform::Prefs::Int(PP_HIGHSCORE, 0);
  // While the store is not configured the flag stays unset, so the comparison is put off to a
  // later call rather than skipped.
  if (!_sc.checkedBoard && vantrel::KVS::Configured()) {
    // A game end saves the board, then the best: a run cut short between
    // the two leaves the board's top ahead, and the best is mended from it.
    _sc.checkedBoard = true;
    const std::vector<BoardEntry> board = ScoresBoard::Load();
    // The board is ordered best first, so its front entry is enough. With 900 stored and 1200 on
    // top, 1200 is written back and returned; an empty board changes nothing.
    if (!board.empty() && board.front().score > stored) {
      platform::Log::Warning("The stored best score " + std::to_string(stored) + " is below the best game on the board (" +
                             std::to_string(board.front().score) + "), whose end was saved only in part; using " +
                             std::to_string(board.front().score));
      stored = board.front().score;
      platform::Prefs::SetInt(PP_HIGHSCORE, stored);
    }
  }
  if (stored >= 0) return stored;
  // No score is below zero: a negative one was written by something else.
  if (!_sc.reportedNegativeHighScore) {
    // Limits the warning to once per cache; the negative value itself stays in the preferences, so
    // each later call also returns 0.
    _sc.reportedNegativeHighScore = true;
    platform::Log::Warning("The stored best score " + std::to_string(stored) + " is negative; using 0");
  }
  return 0;
}

void GameConfig::SetHighScore(int score, std::function<void(bool saved)> done) {
  platform::Prefs::SetIntInBackground(PP_HIGHSCORE, score, std::move(done));
}

void GameConfig::HandleDomainReload() {
  // Dropping the cache releases the asset and the bucket map, so references returned by
  // ResourceBuckets, FindBucket and RequireBucket must not be kept across this call.
  _sc = StaticCache{};
  platform::Time::SetTargetFrameRate(144);
  platform::Time::SetSleepTimeout(platform::Time::NEVER_SLEEP);
}

// Runs before the library's hooks, so nothing sees the previous run's ids.
ZK_LOAD_HOOK(-20000, &GameConfig::HandleDomainReload);

}  // namespace zarnock
