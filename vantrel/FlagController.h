#pragma once
// The run's one set of string flags, with listeners per flag. A lazily
// created service object: the first static call creates the persistent
// "FlagController" object.
//
// On registration the service sets the flags of the running platform
// ("platform_linux", "platform_pc", ...) and starts a five-second frame-rate
// measurement whose result places the rate against 30, 60, 90 and 120 fps
// ("fps_>30", "fps_<60", ...). With VantrelConfig.testing.flagOverrides a
// build can pretend to be another platform (overridePlatform) or to run at
// another rate (overrideFPS: the measurement still takes its five seconds,
// then reports `fps`), so a desktop build can be run as a phone.
//
// Listeners are compared by platform::Callback identity: the same member
// function on the same object is the same listener.

#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/PlatformInfo.h"
#include "platform/core/TypeRegistry.h"
#include "vantrel/ServiceObject.h"

namespace vantrel {

class FlagController final : public ServiceObject<FlagController> {
 public:
  static constexpr const char* OBJECT_NAME = "FlagController";
  static constexpr int EXEC_ORDER = -1000;
  static constexpr bool HIDDEN = false;
  static constexpr const char* DUPLICATE_WARNING = "";
  static constexpr bool ANY_REGISTERED_IS_DUPLICATE = true;
  /// Length of the frame-rate measurement, in scaled seconds.
  static constexpr float FPS_CHECK_DURATION_SECS = 5.0f;
  static constexpr std::array<int, 4> FPS_STEPS{30, 60, 90, 120};

  /// Load-time hook: forgets the previous run's instance.
  static void Init();

  /// Sets a flag; its listeners run when it was not set. Needs the service.
  static void Add(const std::string& flag);
  /// Clears a flag; its listeners run when it was set. No-op without the service.
  static void Remove(const std::string& flag);
  /// Whether the flag is set (exact, case-sensitive). Needs the service.
  static bool Check(const std::string& flag);
  /// Calls `listener` after every change of `flag`. Registering the same
  /// listener twice for one flag throws NotSupportedError. Needs the service.
  static void RegisterListener(const std::string& flag, const platform::Callback& listener);
  /// Throws NotSupportedError when `listener` is not registered for `flag`.
  /// No-op without the service.
  static void DeregisterListener(const std::string& flag, const platform::Callback& listener);

  void Add_(const std::string& flag);
  void Remove_(const std::string& flag);
  bool Check_(const std::string& flag) const;
  void RegisterListener_(const std::string& flag, const platform::Callback& listener);
  void DeregisterListener_(const std::string& flag, const platform::Callback& listener);

  /// The measured frame rate: frames per real second over the measurement;
  /// 0 until measured.
  float SessionFPS() const { return _sessionFPS; }
  /// The flag "fps_{0}{1}" for one step: ">" when `fps` is above it, "<" otherwise.
  static std::string FpsFlag(float fps, int step);

  static void Describe(platform::TypeBuilder<FlagController>& t);

 protected:
  void OnRegistered() override;

 private:
  static FlagController* _i() { return LazyInstance(); }

  void ExecuteListeners(const std::string& flag);
  void PreparePlatformFlags();
  void PrepareFPSFlags();
  void FinishFPSMeasurement(uint64_t startFrame, double startTime);
  /// The platform the flags describe: the running one, or the testing override.
  static platform::PlatformKind FlaggedPlatform();

  std::unordered_set<std::string> _flags;
  // Few listeners per flag: a vector searched by Callback identity.
  std::unordered_map<std::string, std::vector<platform::Callback>> _listeners;
  float _sessionFPS = 0;
};

}  // namespace vantrel
