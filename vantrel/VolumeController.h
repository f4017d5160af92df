#pragma once
// Drives audio mixer parameters from two factors per configured volume
// (VantrelConfig.volumes): a user volume, kept in the key-value store under
// "vantrel_volume_<ref>", and a dynamic volume that lives only while the
// program runs. The product, 1 = full volume, goes through GetDecibels and
// is written to the volume's mixer parameter in the first frame update
// after a change: every configured parameter, once per frame at most.
//
// A service object created by its load-time hook, and only when
// VantrelConfig lists at least one volume. The stored user volumes are read
// then, which is why the key-value store's hook runs first.
//
// Failures: without the service, setters log
// "Cannot change volume without setting up VantrelConfig.volumes" and getters
// throw InvalidOperationError "Cannot get volume without setting up
// VantrelConfig.volumes"; user volumes without a key-value store, and refs
// that are not configured, log from setters and throw from getters.

#include <string>
#include <unordered_map>
#include <vector>

#include "vantrel/QuittingHandler.h"
#include "vantrel/ServiceObject.h"
#include "vantrel/VantrelConfig.h"

namespace platform {
template <class C>
class TypeBuilder;
}

namespace vantrel {

class VolumeController final : public ServiceObject<VolumeController> {
 public:
  static constexpr const char* OBJECT_NAME = "VolumeController";
  static constexpr int EXEC_ORDER = -5000;
  static constexpr bool HIDDEN = true;
  static constexpr const char* DUPLICATE_WARNING = "VolumeController duplicated, self-destructing";
  static constexpr bool ANY_REGISTERED_IS_DUPLICATE = false;
  static constexpr const char* KEY_VOLUME_TEMPLATE = "vantrel_volume_{0}";
  static constexpr const char* NO_SERVICE_SET = "Cannot change volume without setting up VantrelConfig.volumes";
  static constexpr const char* NO_SERVICE_GET = "Cannot get volume without setting up VantrelConfig.volumes";
  static constexpr const char* NO_STORE = "User volume cannot be used without setting up VantrelConfig.kvs";
  static constexpr const char* UNKNOWN_REF = "Tried to deal with volume for non-existing mixer: ";

  /// One configured volume at run time.
  struct VolumeConfig {
    VantrelConfig::Volume raw;
    float userVolume = 1;
    float dynamicVolume = 1;
  };

  /// The decibel curve: 20 ln(0.9818 p + 0.0182) in single precision; 0 dB at
  /// 1, about -80.13 dB at 0, positive above 1. A fraction with no finite
  /// logarithm (below about -0.0185, or NaN) gives the floor of 0.
  static float GetDecibels(float volPct);

  /// The live instance; logs NO_SERVICE_SET and returns nullptr when there
  /// is none.
  static VolumeController* I();
  /// Load-time hook: subscribes Deinit to the quitting event, then creates
  /// the service when the configuration lists volumes.
  static void Init();
  /// Quitting handler: unsubscribes, destroys the service's object and
  /// clears the registration at once.
  static void Deinit();

  /// Stores the user factor (unclamped) and marks the mixers for writing.
  static void SetUserVolume(const std::string& ref, float value);
  static float GetUserVolume(const std::string& ref);
  /// Sets the dynamic factor (never stored) and marks the mixers for writing.
  static void SetDynamicVolume(const std::string& ref, float value);
  static float GetDynamicVolume(const std::string& ref);

  /// Takes a configuration: user factors from the store (or 1), dynamic 1.
  void Use(const std::vector<VantrelConfig::Volume>& volumes);
  /// "vantrel_volume_<ref>".
  static std::string GetKeyForRef(const std::string& ref);
  /// Whether `ref` is configured; otherwise throws (raise) or logs.
  bool CheckRefExists(const std::string& ref, bool raise) const;
  void I_SetUserVolume(const std::string& ref, float value);
  float I_GetUserVolume(const std::string& ref) const;
  void I_SetDynamicVolume(const std::string& ref, float value);
  float I_GetDynamicVolume(const std::string& ref) const;
  /// Rebuilds the ref-to-volume map; a later volume wins a shared ref.
  void PopulateNonSerializables();
  /// Writes every configured parameter and clears the dirty flag.
  void SetMixerVolumes();
  static float GetActualVolume(float user, float dynamic);
  /// Mixer writes are due at the next frame update.
  bool IsDirty() const { return _isDirty; }

  static void Describe(platform::TypeBuilder<VolumeController>&);

 protected:
  void OnFrameUpdate() override;

 private:
  void OnRegistered() override;
  static VolumeController* Live() { return _iBacking.Get(); }

  static inline QuittingHandler _quittingHandler{&VolumeController::Deinit};

  std::vector<VolumeConfig> _configArray;
  // Indices into _configArray, so both views share the records.
  std::unordered_map<std::string, size_t> _configs;
  bool _isDirty = false;
};

}  // namespace vantrel
