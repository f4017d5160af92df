/*
 * Holds a set of strings as the active flags and runs a flag's listeners when it enters or leaves
 * that set. The static calls look up the service instance and pass the work to the methods with a
 * trailing underscore. Registration fills in the platform flags at once, but the frame-rate flags
 * need a measurement first, so PrepareFPSFlags runs a second time when the delayed callback has a
 * rate.
 */
#include "vantrel/FlagController.h"

#include <algorithm>

#include "platform/core/LoadHooks.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "vantrel/Async.h"
#include "vantrel/InvalidOperationError.h"
#include "vantrel/NotSupportedError.h"
#include "vantrel/VantrelConfig.h"

namespace vantrel {

ZK_COMPONENT(FlagController, "FlagController");
ZK_LOAD_HOOK(-1000, &FlagController::Init);

namespace {

// Guards the calls that need a live service. Remove and DeregisterListener skip it and do nothing
// without an instance, so objects cleaned up during teardown can still call them.
FlagController& Require(FlagController* i) {
  if (!i) throw InvalidOperationError("Cannot use FlagController after it was torn down");
  return *i;
}

}  // namespace

void FlagController::Describe(platform::TypeBuilder<FlagController>&) {}

void FlagController::Init() { ResetService(); }

void FlagController::OnRegistered() {
  PreparePlatformFlags();
  PrepareFPSFlags();
}

// ---- Static API ----------------------------------------------------------------

void FlagController::Add(const std::string& flag) { Require(_i()).Add_(flag); }

void FlagController::Remove(const std::string& flag) {
  if (FlagController* i = _i()) i->Remove_(flag);
}

bool FlagController::Check(const std::string& flag) { return Require(_i()).Check_(flag); }

void FlagController::RegisterListener(const std::string& flag, const platform::Callback& listener) {
  Require(_i()).RegisterListener_(flag, listener);
}

void FlagController::DeregisterListener(const std::string& flag, const platform::Callback& listener) {
  if (FlagController* i = _i()) i->DeregisterListener_(flag, listener);
}

// ---- Flags and listeners ----------------------------------------------------------

void FlagController::Add_(const std::string& flag) {
  // Adding a flag that is already set ends here, so listeners hear about real changes and not
  // about repeated calls.
  if (!_flags.insert(flag).second) return;
  ExecuteListeners(flag);
}

void FlagController::Remove_(const std::string& flag) {
  if (_flags.erase(flag) == 0) return;
  ExecuteListeners(flag);
}

bool FlagController::Check_(const std::string& flag) const { return _flags.count(flag) != 0; }

void FlagController::ExecuteListeners(const std::string& flag) {
  // The flag set has already changed at this point, so a listener that calls Check sees the new
  // state.
  auto it = _listeners.find(flag);
  if (it == _listeners.end()) return;
  // A snapshot: a listener may register or deregister listeners of this flag.
  const std::vector<platform::Callback> snapshot = it->second;
  for (const auto& listener : snapshot) listener();
}

void FlagController::RegisterListener_(const std::string& flag, const platform::Callback& listener) {
  // Creates an empty list for the first listener of a flag. The throw below needs a match in the
  // list, so it cannot leave an empty entry behind.
  auto& set = _listeners[flag];
  if (std::find(set.begin(), set.end(), listener) != set.end()) throw NotSupportedError();
  set.push_back(listener);
}

void FlagController::DeregisterListener_(const std::string& flag, const platform::Callback& listener) {
  auto it = _listeners.find(flag);
  if (it == _listeners.end()) throw NotSupportedError();
  auto& set = it->second;
  auto pos = std::find(set.begin(), set.end(), listener);
  if (pos == set.end()) throw NotSupportedError();
  // The last listener takes the whole map entry with it. The reference named set points into that
  // entry and must not be used after the erase.
  if (set.size() == 1) _listeners.erase(it);
  else set.erase(pos);
}

// ---- Platform and frame-rate flags ----------------------------------------------------

platform::PlatformKind FlagController::FlaggedPlatform() {
  const VantrelConfig* config = VantrelConfig::I();
  if (config && config->testing.flagOverrides.overridePlatform) return config->testing.flagOverrides.platform;
  return platform::PlatformInfo::Current();
}

void FlagController::PreparePlatformFlags() {
  using platform::PlatformKind;
  const bool editor = platform::PlatformInfo::IsEditor();
  // A desktop or browser running in the touch form (--touch, a phone's
  // browser) is flagged as a phone, so the interface shows its phone parts.
  const bool touch = platform::PlatformInfo::TouchScreen();
  // Shared by the three desktop systems. Linux with a touch screen in the editor, for example,
  // gets platform_linux, platform_phone and platform_editor, but not platform_pc.
  auto pc = [&](const char* os) {
    Add_(os);
    Add_(touch ? "platform_phone" : "platform_pc");
    if (editor) Add_("platform_editor");
  };
  switch (FlaggedPlatform()) {
    case PlatformKind::Mac: pc("platform_macos"); break;
    case PlatformKind::Windows: pc("platform_windows"); break;
    case PlatformKind::Linux: pc("platform_linux"); break;
    case PlatformKind::IPhone:
      Add_("platform_ios");
      Add_("platform_phone");
      break;
    case PlatformKind::Android:
      Add_("platform_android");
      Add_("platform_phone");
      break;
    case PlatformKind::Browser:
      Add_("platform_web");
      // A browser without touch carries platform_web alone, neither the phone nor the pc flag.
      if (touch) Add_("platform_phone");
      break;
    default: platform::Log::Warning("Unsupported platform"); break;
  }
}

// A rate equal to the step counts as below it: FpsFlag(60, 60) gives "fps_<60".
std::string FlagController::FpsFlag(float fps, int step) {
  return std::string("fps_") + (fps > static_cast<float>(step) ? ">" : "<") + std::to_string(step);
}

void FlagController::PrepareFPSFlags() {
  // Zero means not measured yet. The first call therefore records the starting frame and time and
  // returns; the call from FinishFPSMeasurement finds a rate and sets one flag per step.
  if (_sessionFPS == 0) {
    const uint64_t startFrame = platform::Time::FrameCount();
    const double startTime = platform::Time::RealTimeDouble();
    Async::Create(this)
        ->Wait(FPS_CHECK_DURATION_SECS, TimeMode::Unscaled)
        ->Then([this, startFrame, startTime] { FinishFPSMeasurement(startFrame, startTime); });
    return;
  }
  for (int step : FPS_STEPS) Add_(FpsFlag(_sessionFPS, step));
}

void FlagController::FinishFPSMeasurement(uint64_t startFrame, double startTime) {
  // A re-enable during the measurement starts a second one; the first result
  // stands, so each step keeps exactly one of its two flags.
  if (_sessionFPS != 0) return;
  const double frames = static_cast<double>(platform::Time::FrameCount() - startFrame);
  // The wait is in scaled time, so a slowed or paused game stretches it:
  // divide by the real time that passed, not by the nominal five seconds.
  double elapsed = platform::Time::RealTimeDouble() - startTime;
  // Without a positive time difference the nominal duration is used, which keeps the division
  // below from producing infinity. As an example, 300 frames in 5 seconds give 60, and so the
  // flags fps_>30, fps_<60, fps_<90 and fps_<120.
  if (!(elapsed > 0)) elapsed = FPS_CHECK_DURATION_SECS;
  _sessionFPS = static_cast<float>(frames / elapsed);
  const VantrelConfig* config = VantrelConfig::I();
  // An override of zero is ignored, since a stored zero would make PrepareFPSFlags start another
  // measurement.
  if (config && config->testing.flagOverrides.overrideFPS && config->testing.flagOverrides.fps > 0)
    _sessionFPS = config->testing.flagOverrides.fps;
  PrepareFPSFlags();
}

}  // namespace vantrel
