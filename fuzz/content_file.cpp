// Content files of every kind: any bytes, read as the kind they name (or,
// when they name none, as each kind in turn), load or fail with a
// ContentError; nothing else escapes.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/gameplay/GameConfig.h"
#include "platform/anim/KeyframeClip.h"
#include "platform/anim/AnimationGraph.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "vantrel/VantrelConfig.h"

namespace {

template <class T>
void Read(const platform::Json& j) {
  platform::AssetContext ctx{"Fuzz/Input", "Fuzz/Input.json"};
  try {
    T::FromJson(j, ctx);
  } catch (const platform::ContentError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::LogCapture quiet;
  static std::unique_ptr<platform::Engine> engine = [] {
    platform::EngineOptions o;
    o.headless = true;
    o.loadFirstScene = false;
    o.contentDir = ZARNOCK_CONTENT_DIR;
    return std::make_unique<platform::Engine>(o);
  }();
  platform::Json j;
  try {
    j = platform::ParseJson(std::string(reinterpret_cast<const char*>(data), size), "Fuzz/Input.json");
  } catch (const platform::ContentError&) {
    return 0;
  }
  // The loader hands a reader only objects (it checks the kind first).
  if (!j.is_object()) return 0;
  std::string kind = j.contains("kind") && j["kind"].is_string() ? j["kind"].get<std::string>() : "";
  auto is = [&](const char* k) { return kind.empty() || kind == k; };
  if (is(platform::Template::KIND)) Read<platform::Template>(j);
  if (is(platform::SceneAsset::KIND)) Read<platform::SceneAsset>(j);
  if (is(platform::AudioClip::KIND)) Read<platform::AudioClip>(j);
  if (is(platform::SoundMixer::KIND)) Read<platform::SoundMixer>(j);
  if (is(platform::AnimationGraph::KIND)) Read<platform::AnimationGraph>(j);
  if (is(platform::KeyframeClip::KIND)) Read<platform::KeyframeClip>(j);
  if (is(zarnock::GameConfig::KIND)) Read<zarnock::GameConfig>(j);
  if (is(vantrel::VantrelConfig::KIND)) Read<vantrel::VantrelConfig>(j);
  return 0;
}
