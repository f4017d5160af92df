#pragma once
// Sounds by short name: SoundLibrary components register the sound sources
// below them under the source object's name with any trailing number (and
// the '-' or '_' before it) removed, so "explosion-1" and "explosion-2" are
// two variants of "explosion"; every play picks a variant at random.
//
// A lazily created service object: the first use creates the persistent
// "SoundController" object and one persistent copy of the template
// "DefaultSounds" (when there is one), whose library registers the sounds
// available in every scene. A duplicate removes itself silently.
//
// Playing an unregistered name throws InvalidOperationError
// "Attempted to play non-existant sound: <name>".

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "vantrel/ServiceObject.h"

namespace platform {
class SoundPlayer;
template <class C>
class TypeBuilder;
}  // namespace platform

namespace vantrel {

class SoundController final : public ServiceObject<SoundController> {
 public:
  static constexpr const char* OBJECT_NAME = "SoundController";
  static constexpr int EXEC_ORDER = -1000;
  static constexpr bool HIDDEN = false;
  static constexpr const char* DUPLICATE_WARNING = "";
  static constexpr bool ANY_REGISTERED_IS_DUPLICATE = false;
  static constexpr const char* DEFAULT_SOUNDS = "DefaultSounds";
  static constexpr const char* MISSING_SOUND = "Attempted to play non-existant sound: ";
  static constexpr const char* NAME_END_PATTERN = "[-_]*[0-9]+$";

  /// Load-time hook: forgets the previous run's instance.
  static void Reset();
  /// Registers the source under its normalised name (creating the service
  /// if none was ever made). Ignored once the service has gone.
  static void RegisterSound(platform::SoundPlayer* source);
  /// Removes the source from the registry; nothing without a service. A
  /// destroyed source (nullptr) drops every destroyed source.
  static void DeregisterSound(platform::SoundPlayer* source);
  /// One variant of the named sound (exact name), chosen with one draw.
  static platform::SoundPlayer* Get(const std::string& name);
  /// Starts a variant of the named sound (again, if it is playing).
  static void Play(const std::string& name);
  /// Plays a copy of a variant's object at a world position; the copy
  /// belongs to the current scene and is destroyed after its clip's length
  /// (game seconds). The registered variant is neither played nor moved.
  static void PlayAtLocation(const std::string& name, platform::Vec3 position);

  /// The name a source registers under: its object's standard name without
  /// the match of NAME_END_PATTERN.
  static std::string GetName(const platform::SoundPlayer& source);
  static std::string GetName(const std::string& objectName);

  void RegisterSound_(platform::SoundPlayer* source);
  void DeregisterSound_(platform::SoundPlayer* source);
  platform::SoundPlayer* Get_(const std::string& name);
  /// Registered variants of a name (0 when unknown).
  size_t VariantCount(const std::string& name) const;

  static void Describe(platform::TypeBuilder<SoundController>&);

 private:
  static SoundController* _i();
  void OnRegistered() override;
  void PruneDestroyed();

  // Variants in registration order; an entry always holds at least one.
  std::unordered_map<std::string, std::vector<platform::Ref<platform::SoundPlayer>>> _sounds;
};

}  // namespace vantrel
