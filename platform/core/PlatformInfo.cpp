/*
 * Decides the platform at compile time through predefined macros, unless an override held in two
 * file-level variables replaces it. The touch check goes through the same query, so an override
 * steers it too.
 */
#include "platform/core/PlatformInfo.h"

#include "platform/core/Engine.h"

namespace platform {

namespace {
// Kept apart from the value so that Unknown can itself be an override.
bool g_overridden = false;
RuntimePlatform g_override = RuntimePlatform::Unknown;
}  // namespace

RuntimePlatform PlatformInfo::Current() {
  if (g_overridden) return g_override;
#if defined(__ANDROID__)
  // Tested before __linux__, which Android compilers define as well.
  return RuntimePlatform::Android;
#elif defined(__APPLE__)
  return RuntimePlatform::OSXPlayer;
#elif defined(_WIN32)
  return RuntimePlatform::WindowsPlayer;
#elif defined(__EMSCRIPTEN__)
  return RuntimePlatform::WebGLPlayer;
#elif defined(__linux__)
  return RuntimePlatform::LinuxPlayer;
#else
  return RuntimePlatform::Unknown;
#endif
}

bool PlatformInfo::IsEditor() { return false; }

bool PlatformInfo::TouchScreen() {
  const RuntimePlatform p = Current();
  if (p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer) return true;
  // Other platforms depend on the engine's touch option; with no engine running the answer is
  // false.
  const Engine* engine = Engine::Current();
  return engine && engine->Options().touch;
}
void PlatformInfo::Override(RuntimePlatform p) { g_overridden = true; g_override = p; }
void PlatformInfo::ClearOverride() { g_overridden = false; }

std::string_view PlatformInfo::Name(RuntimePlatform p) {
  switch (p) {
    case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
    case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
    case RuntimePlatform::OSXPlayer: return "OSXPlayer";
    case RuntimePlatform::WebGLPlayer: return "WebGLPlayer";
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
    // Also catches values outside the enum. The views point at string literals, so they never
    // dangle.
    default: return "Unknown";
  }
}

RuntimePlatform PlatformInfo::FromName(std::string_view name) {
  for (auto p : {RuntimePlatform::LinuxPlayer, RuntimePlatform::WindowsPlayer, RuntimePlatform::OSXPlayer,
                 RuntimePlatform::WebGLPlayer, RuntimePlatform::Android, RuntimePlatform::IPhonePlayer}) {
    // Matching is exact: "Android" is found, "android" falls through to Unknown. A new platform
    // must be added to this list and to Name().
    if (Name(p) == name) return p;
  }
  return RuntimePlatform::Unknown;
}

}  // namespace platform
