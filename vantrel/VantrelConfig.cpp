/*
 * Loads, checks and caches the library's configuration. I() picks the override, the cached asset
 * or a fresh load, in that order, and Init and Deinit clear the cache around a run. FromJson
 * builds the configuration section by section, each inside Member(), so that a failure raised
 * through the context costs that section alone. The readers above it check a value's type before
 * converting it and report its place in the file.
 */
#include "vantrel/VantrelConfig.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

#include "platform/audio/SoundMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/LoadHooks.h"
#include "platform/core/Log.h"

namespace vantrel {

using platform::Json;

namespace {

// One unknown key fails the whole object being read, so a misspelt extra member in a volume drops
// that volume.
void OnlyMembers(const Json& j, const std::string& place, std::initializer_list<std::string_view> known,
                 const platform::AssetContext& ctx) {
  if (!j.is_object()) ctx.Fail(place, "expected an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (auto k : known) ok = ok || it.key() == k;
    if (!ok) ctx.Fail(place + "/" + it.key(), "unknown member");
  }
}

std::string ReadString(const Json& j, const std::string& place, const platform::AssetContext& ctx) {
  if (!j.is_string()) ctx.Fail(place, "expected a string");
  return j.get<std::string>();
}

bool ReadBool(const Json& j, const std::string& place, const platform::AssetContext& ctx) {
  if (!j.is_boolean()) ctx.Fail(place, "expected true or false");
  return j.get<bool>();
}

// The store's file must stay inside the data folder.
bool IsPlainFileName(const std::string& name) {
  // An empty name passes, because blank is the valid way to ask for no store.
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name != "." &&
         name != "..";
}

// May fail after filling part of out, so the caller must use the result only when this returns
// normally.
void ReadVolume(const Json& v, const std::string& place, VantrelConfig::Volume& out, const platform::AssetContext& ctx) {
  OnlyMembers(v, place, {"ref", "mixer", "mixerVolumeKey"}, ctx);
  for (const char* required : {"ref", "mixer", "mixerVolumeKey"})
    if (!v.contains(required)) ctx.Fail(place + "/" + required, "missing");
  out.ref = ReadString(v.at("ref"), place + "/ref", ctx);
  out.mixerVolumeKey = ReadString(v.at("mixerVolumeKey"), place + "/mixerVolumeKey", ctx);
  std::string mixerPath = ReadString(v.at("mixer"), place + "/mixer", ctx);
  out.mixer = platform::Resources::Load<platform::SoundMixer>(mixerPath);
  if (!out.mixer) ctx.Fail(place + "/mixer", "no mixer at resource path \"" + mixerPath + "\"");
  // The value read is not used; the call just proves that the mixer has the parameter, so a wrong
  // key shows up at load time.
  float current = 0;
  if (!out.mixer->ParameterDb(out.mixerVolumeKey, current))
    ctx.Fail(place + "/mixerVolumeKey", "mixer \"" + mixerPath + "\" has no parameter \"" + out.mixerVolumeKey + "\"");
}

}  // namespace

VantrelConfig* VantrelConfig::I() {
  // Neither Init nor Deinit clears the override, so it stays in force across engine starts until
  // code resets it or it is destroyed.
  if (loadOverride && loadOverride->IsAlive()) return loadOverride.get();
  if ((!_iBacking || !_iBacking->IsAlive()) && !_loadFailed && platform::Engine::Current()) {
    try {
      _iBacking = platform::Resources::Load<VantrelConfig>(RESOURCE_PATH);
    } catch (const std::exception& e) {
      // Stops later calls from loading and logging the same broken file again. A load that returns
      // nothing without throwing leaves this false, and so is retried.
      _loadFailed = true;
      _iBacking = nullptr;
      platform::Log::Error(std::string("Cannot load the library configuration: ") + e.what());
    }
  }
  return _iBacking && _iBacking->IsAlive() ? _iBacking.get() : nullptr;
}

void VantrelConfig::Init() {
  _iBacking = nullptr;
  _loadFailed = false;
  _quittingHandler.Subscribe();
}

void VantrelConfig::Deinit() {
  _iBacking = nullptr;
  _loadFailed = false;
  _quittingHandler.Unsubscribe();
}

namespace {

// A bad member is reported with its file and place and left at its default;
// the rest of the configuration still applies.
template <class Read>
void Member(Read read) {
  // Only ContentError is absorbed; other exceptions leave FromJson. Whatever read() changed before
  // failing stays changed, so the callers below assign to the configuration as their last step.
  try {
    read();
  } catch (const platform::ContentError& e) {
    platform::Log::Error(std::string(e.what()) + " (left at its default)");
  }
}

}  // namespace

std::shared_ptr<VantrelConfig> VantrelConfig::FromJson(const Json& json, platform::AssetContext& ctx) {
  // Outside Member() on purpose: with no object there is nothing to salvage, so the whole load
  // fails.
  if (!json.is_object()) ctx.Fail("", "expected an object");
  auto cfg = std::make_shared<VantrelConfig>();
  for (auto it = json.begin(); it != json.end(); ++it) {
    const std::string& k = it.key();
    // The error object is built only for its message and is not thrown, so an unknown top-level
    // member does not stop the rest.
    if (k != "kind" && k != "kvs" && k != "volumes" && k != "testing")
      platform::Log::Error(platform::ContentError(ctx.file, "/" + k, "unknown member (ignored)").what());
  }
  if (auto it = json.find("kvs"); it != json.end()) {
    Member([&] {
      if (it->is_null()) {
        cfg->kvs = nullptr;
        return;
      }
      OnlyMembers(*it, "/kvs", {"defaultFilename"}, ctx);
      if (auto f = it->find("defaultFilename"); f != it->end()) {
        // A null name is blank, like an empty one: no store.
        std::string name = f->is_null() ? std::string() : ReadString(*f, "/kvs/defaultFilename", ctx);
        if (!IsPlainFileName(name)) ctx.Fail("/kvs/defaultFilename", "must be a file name without folders");
        // Reached only after the checks, so a name such as "saves/a.dat" leaves "kvs.dat" in
        // place.
        cfg->kvs->defaultFilename = name;
      }
    });
  }
  if (auto it = json.find("volumes"); it != json.end() && !it->is_null()) {
    Member([&] {
      if (!it->is_array()) ctx.Fail("/volumes", "expected an array");
    });
    // Member() has swallowed the failure for a non-array, so the type is tested again here to keep
    // the loop from running on it.
    for (size_t i = 0; it->is_array() && i < it->size(); ++i) {
      // Each entry has its own Member(): if the second of three is bad, the first and third are
      // still added.
      Member([&] {
        Volume vol;
        ReadVolume((*it)[i], "/volumes/" + std::to_string(i), vol, ctx);
        cfg->volumes.push_back(std::move(vol));
      });
    }
  }
  if (auto it = json.find("testing"); it != json.end()) {
    Member([&] {
      OnlyMembers(*it, "/testing", {"flagOverrides"}, ctx);
      auto fo = it->find("flagOverrides");
      if (fo == it->end()) return;
      const std::string base = "/testing/flagOverrides";
      OnlyMembers(*fo, base, {"overridePlatform", "platform", "overrideFPS", "fps"}, ctx);
      // Filled locally and copied at the end, so a bad "fps" also discards a valid "platform"
      // beside it.
      Testing::FlagOverrides out;
      if (auto m = fo->find("overridePlatform"); m != fo->end()) out.overridePlatform = ReadBool(*m, base + "/overridePlatform", ctx);
      if (auto m = fo->find("platform"); m != fo->end()) {
        std::string name = ReadString(*m, base + "/platform", ctx);
        out.platform = platform::PlatformInfo::FromName(name);
        // Unknown is both the result for an unrecognised name and a kind with a name of its own;
        // only the first is an error.
        if (out.platform == platform::PlatformKind::Unknown && name != platform::PlatformInfo::Name(out.platform))
          ctx.Fail(base + "/platform", "unknown platform \"" + name + "\"");
      }
      if (auto m = fo->find("overrideFPS"); m != fo->end()) out.overrideFPS = ReadBool(*m, base + "/overrideFPS", ctx);
      if (auto m = fo->find("fps"); m != fo->end()) {
        if (!m->is_number() || !std::isfinite(m->get<double>()) || std::abs(m->get<double>()) > 1e6)
          ctx.Fail(base + "/fps", "expected a number of frames per second");
        out.fps = m->get<float>();
      }
      cfg->testing.flagOverrides = out;
    });
  }
  return cfg;
}

ZK_LOAD_HOOK(-1100, &VantrelConfig::Init);

}  // namespace vantrel
