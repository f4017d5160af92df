/*
 * Keeps registered sound sources in lists keyed by normalised name and plays a random member of a
 * list. The static calls reach the one instance through _i(), which also creates the default
 * sounds on first use, and forward to the methods ending in an underscore. Registering and
 * deregistering both derive the key with GetName, so they meet in the same list.
 */
#include "vantrel/SoundController.h"

#include <string>

#include "platform/audio/SoundPlayer.h"
#include "platform/core/LoadHooks.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "vantrel/Extensions.h"
#include "vantrel/InvalidOperationError.h"

namespace vantrel {

namespace {

// Drops the end that SoundController::NAME_END_PATTERN matches: the last
// run of digits and the dashes and underscores just before it.
std::string WithoutNameEnd(std::string name) {
  // Scans back from the end: for "explosion-12" digits stops at 10 and end at 9, leaving
  // "explosion". Just the last run goes, so "shot_2-3" becomes "shot_2", while "boom-" has no
  // digit at its end and stays whole.
  size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  if (digits == name.size()) return name;
  size_t end = digits;
  while (end > 0 && (name[end - 1] == '-' || name[end - 1] == '_')) --end;
  name.resize(end);
  return name;
}

[[noreturn]] void MissingSound(const std::string& name) {
  throw InvalidOperationError(std::string(SoundController::MISSING_SOUND) + name);
}

}  // namespace

void SoundController::Reset() { ResetService(); }

SoundController* SoundController::_i() {
  if (!_haveInstantiated) {
    SoundController* created = CreateServiceObject();
    if (!created) return nullptr;
    _iBacking = created;
    try {
      // The instance must be registered before this copy is made: a SoundLibrary enabled on the
      // copy calls RegisterSound, which re-enters _i() and has to find this instance.
      if (auto defaults = platform::Resources::Load<platform::Template>(DEFAULT_SOUNDS)) {
        if (platform::Object* copy = platform::Object::CreateFrom(*defaults)) copy->SetPersistent(true);
      }
    } catch (const std::exception& e) {
      // A failed load costs the default sounds but not the service, and it is not tried again
      // until Reset.
      platform::Log::Error(std::string("Cannot create the default sounds: ") + e.what());
    }
  }
  return _iBacking.Get();
}

void SoundController::RegisterSound(platform::SoundPlayer* source) {
  if (SoundController* i = _i()) i->RegisterSound_(source);
}

void SoundController::DeregisterSound(platform::SoundPlayer* source) {
  if (SoundController* i = _i()) i->DeregisterSound_(source);
}

platform::SoundPlayer* SoundController::Get(const std::string& name) {
  SoundController* i = _i();
  if (!i) MissingSound(name);
  return i->Get_(name);
}

void SoundController::Play(const std::string& name) {
  if (SoundController* i = _i()) i->Get_(name)->Play();
}

void SoundController::PlayAtLocation(const std::string& name, platform::Vec3 position) {
  SoundController* i = _i();
  if (!i) return;
  platform::SoundPlayer* variant = i->Get_(name);
  platform::Object* copy = platform::Object::CreateFrom(*variant->GetObject());
  if (!copy) return;
  copy->SetPersistent(false);
  copy->SetPosition(position);
  copy->SetRotation(platform::Quat());
  platform::SoundPlayer* source = copy->Find<platform::SoundPlayer>();
  // Stays 0 when the copy has no player or no clip, so it is then destroyed without a delay.
  float length = 0;
  if (source) {
    source->Play();
    if (source->Clip()) length = source->Clip()->Length();
  }
  platform::Object::Destroy(copy, length);
}

std::string SoundController::GetName(const platform::SoundPlayer& source) {
  return GetName(source.GetObject()->Name());
}

std::string SoundController::GetName(const std::string& objectName) {
  return WithoutNameEnd(Extensions::StandardName(objectName));
}

void SoundController::RegisterSound_(platform::SoundPlayer* source) {
  if (!source || !source->IsAlive()) return;
  // Nothing filters repeats: a source registered by two libraries is listed twice, and each
  // deregistration takes out one entry, so it stays playable until both have let go.
  _sounds[GetName(*source)].emplace_back(source);
}

void SoundController::DeregisterSound_(platform::SoundPlayer* source) {
  if (!source || !source->IsAlive()) {
    // A destroyed source no longer has a name to look up, so the whole registry is swept.
    PruneDestroyed();
    return;
  }
  auto it = _sounds.find(GetName(*source));
  if (it == _sounds.end()) return;
  auto& variants = it->second;
  for (auto v = variants.begin(); v != variants.end(); ++v) {
    if (v->Get() == source) {
      variants.erase(v);
      break;
    }
  }
  // Dropping the emptied list keeps the rule that an entry holds at least one variant.
  if (variants.empty()) _sounds.erase(it);
}

platform::SoundPlayer* SoundController::Get_(const std::string& name) {
  auto it = _sounds.find(name);
  if (it == _sounds.end()) MissingSound(name);
  auto& variants = it->second;
  // A source destroyed without passing through its library is dropped here
  // rather than handed out.
  std::erase_if(variants, [](const platform::Ref<platform::SoundPlayer>& r) { return !r; });
  if (variants.empty()) {
    _sounds.erase(it);
    MissingSound(name);
  }
  // The upper bound is the count itself, so this relies on Between excluding it: with three
  // variants the index is 0, 1 or 2.
  return variants[static_cast<size_t>(platform::Random::Between(0, static_cast<int>(variants.size())))].Get();
}

size_t SoundController::VariantCount(const std::string& name) const {
  auto it = _sounds.find(name);
  return it == _sounds.end() ? 0 : it->second.size();
}

void SoundController::OnRegistered() { _sounds.clear(); }

void SoundController::PruneDestroyed() {
  for (auto it = _sounds.begin(); it != _sounds.end();) {
    std::erase_if(it->second, [](const platform::Ref<platform::SoundPlayer>& r) { return !r; });
    it = it->second.empty() ? _sounds.erase(it) : std::next(it);
  }
}

void SoundController::Describe(platform::TypeBuilder<SoundController>&) {}

ZK_COMPONENT(SoundController, "SoundController");
ZK_LOAD_HOOK(-1000, &SoundController::Reset);

}  // namespace vantrel
