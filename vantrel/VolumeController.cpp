/*
 * Turns user and dynamic factors into mixer levels. Init creates the service and hands it the
 * configured volumes through Use; from then on setters change a record and raise the dirty flag,
 * and OnFrameUpdate writes all records in one pass. Several changes within a frame therefore cost
 * one write.
 */
#include "vantrel/VolumeController.h"

#include <cmath>

#include "platform/audio/SoundMixer.h"
#include "platform/core/LoadHooks.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "vantrel/InvalidOperationError.h"
#include "vantrel/KVS.h"

namespace vantrel {

float VolumeController::GetDecibels(float volPct) {
  float level = 0.9818f * volPct + 0.0182f;
  // Clamping the fraction to 0 keeps the floor of about -80.13 dB.
  if (!(level > 0)) level = 0.0182f;
  // This is the natural logarithm, so 0.5 gives a level of 0.5091 and about -13.5 dB.
  return 20.0f * std::log(level);
}

// The factors are multiplied before the curve is applied, so either one at 0 brings the result
// down to the floor.
float VolumeController::GetActualVolume(float user, float dynamic) { return GetDecibels(user * dynamic); }

VolumeController* VolumeController::I() {
  VolumeController* live = Live();
  if (!live) platform::Log::Error(NO_SERVICE_SET);
  return live;
}

void VolumeController::Init() {
  // Subscribed ahead of the early returns, so Deinit is due at quitting even when no service is
  // created.
  _quittingHandler.Subscribe();
  if (Live()) return;
  VantrelConfig* cfg = VantrelConfig::I();
  if (!cfg || cfg->volumes.empty()) return;
  VolumeController* created = CreateServiceObject();
  if (!created) return;
  _iBacking = created;
  // Must follow creation: OnRegistered has by then run on an empty array, and Use fills it and
  // rebuilds the map.
  created->Use(cfg->volumes);
}

void VolumeController::Deinit() {
  _quittingHandler.Unsubscribe();
  DestroyInstance();
}

void VolumeController::SetUserVolume(const std::string& ref, float value) {
  if (VolumeController* i = I()) i->I_SetUserVolume(ref, value);
}

float VolumeController::GetUserVolume(const std::string& ref) {
  VolumeController* live = Live();
  // Uses Live() rather than I(), so the failure is thrown without being logged as well.
  if (!live) throw InvalidOperationError(NO_SERVICE_GET);
  return live->I_GetUserVolume(ref);
}

void VolumeController::SetDynamicVolume(const std::string& ref, float value) {
  if (VolumeController* i = I()) i->I_SetDynamicVolume(ref, value);
}

float VolumeController::GetDynamicVolume(const std::string& ref) {
  VolumeController* live = Live();
  if (!live) throw InvalidOperationError(NO_SERVICE_GET);
  return live->I_GetDynamicVolume(ref);
}

void VolumeController::Use(const std::vector<VantrelConfig::Volume>& volumes) {
  _configArray.clear();
  _configArray.reserve(volumes.size());
  const bool stored = KVS::Configured();
  for (const auto& v : volumes) {
    VolumeConfig rec;
    rec.raw = v;
    rec.userVolume = stored ? KVS::GetFloat(GetKeyForRef(v.ref), 1.0f) : 1.0f;
    _configArray.push_back(std::move(rec));
  }
  PopulateNonSerializables();
  // Makes the first frame update write the stored volumes even if no setter is called.
  _isDirty = true;
}

std::string VolumeController::GetKeyForRef(const std::string& ref) {
  std::string key = KEY_VOLUME_TEMPLATE;
  key.replace(key.find("{0}"), 3, ref);
  return key;
}

bool VolumeController::CheckRefExists(const std::string& ref, bool raise) const {
  if (_configs.count(ref)) return true;
  std::string message = std::string(UNKNOWN_REF) + ref;
  if (raise) throw InvalidOperationError(message);
  platform::Log::Error(message);
  return false;
}

void VolumeController::I_SetUserVolume(const std::string& ref, float value) {
  if (!KVS::Configured()) {
    platform::Log::Error(NO_STORE);
    return;
  }
  // Checked before the store is touched, so an unknown ref leaves no stray key behind.
  if (!CheckRefExists(ref, false)) return;
  KVS::SetFloat(GetKeyForRef(ref), value);
  _configArray[_configs.at(ref)].userVolume = value;
  _isDirty = true;
}

float VolumeController::I_GetUserVolume(const std::string& ref) const {
  if (!KVS::Configured()) throw InvalidOperationError(NO_STORE);
  CheckRefExists(ref, true);
  return _configArray[_configs.at(ref)].userVolume;
}

void VolumeController::I_SetDynamicVolume(const std::string& ref, float value) {
  if (!CheckRefExists(ref, false)) return;
  _configArray[_configs.at(ref)].dynamicVolume = value;
  _isDirty = true;
}

float VolumeController::I_GetDynamicVolume(const std::string& ref) const {
  CheckRefExists(ref, true);
  return _configArray[_configs.at(ref)].dynamicVolume;
}

void VolumeController::PopulateNonSerializables() {
  _configs.clear();
  // If entries 0 and 1 share a ref, the map ends at 1: setters then reach entry 1 alone, though
  // SetMixerVolumes still writes both.
  for (size_t i = 0; i < _configArray.size(); ++i) _configs[_configArray[i].raw.ref] = i;
}

void VolumeController::SetMixerVolumes() {
  _isDirty = false;
  for (const VolumeConfig& rec : _configArray) {
    if (rec.raw.mixer) rec.raw.mixer->SetParameterDb(rec.raw.mixerVolumeKey, GetActualVolume(rec.userVolume, rec.dynamicVolume));
  }
}

void VolumeController::OnFrameUpdate() {
  if (_isDirty) SetMixerVolumes();
}

// The records outlive a disable, so enabling again only needs the map rebuilt from them.
void VolumeController::OnRegistered() { PopulateNonSerializables(); }

void VolumeController::Describe(platform::TypeBuilder<VolumeController>&) {}

ZK_COMPONENT(VolumeController, "VolumeController");
ZK_LOAD_HOOK(-800, &VolumeController::Init);

}  // namespace vantrel
