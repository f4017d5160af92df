/*
 * Settles the platform at compile time from predefined macros, unless an override set at run time
 * takes its place. The touch check goes through the same answer, so an override steers it too.
 */
#include "platform/core/PlatformInfo.h"

#include "platform/core/Engine.h"

namespace platform {

namespace {
// A separate flag, so that Unknown can itself be the overriding value.
bool g_overridden = false;
PlatformKind g_override = PlatformKind::Unknown;
}  // namespace

PlatformKind PlatformInfo::Current() {
  if (g_overridden) return g_override;
#if defined(__ANDROID__)
  return PlatformKind::Android;
#elif defined(__APPLE__)
  return PlatformKind::Mac;
#elif defined(_WIN32)
  return PlatformKind::Windows;
#elif defined(__EMSCRIPTEN__)
  return PlatformKind::Browser;
#elif defined(__linux__)
  return PlatformKind::Linux;
#else
  return PlatformKind::Unknown;
#endif
}

bool PlatformInfo::IsEditor() { return false; }

bool PlatformInfo::TouchScreen() {
  const PlatformKind p = Current();
  if (p == PlatformKind::Android || p == PlatformKind::IPhone) return true;
  // With no engine running, a platform that is not a phone counts as not touch.
  const Engine* engine = Engine::Current();
  return engine && engine->Options().touch;
}
void PlatformInfo::Override(PlatformKind p) { g_overridden = true; g_override = p; }
void PlatformInfo::ClearOverride() { g_overridden = false; }

std::string_view PlatformInfo::Name(PlatformKind p) {
  switch (p) {
    case PlatformKind::Linux: return "Linux";
    case PlatformKind::Windows: return "Windows";
    case PlatformKind::Mac: return "Mac";
    case PlatformKind::Browser: return "Browser";
    case PlatformKind::Android: return "Android";
    case PlatformKind::IPhone: return "IPhone";
    default: return "Unknown";
  }
}

// Compares against Name() itself, so the spellings cannot drift apart; a new platform needs an
// entry in this list as well as a case there.
PlatformKind PlatformInfo::FromName(std::string_view name) {
  for (auto p : {PlatformKind::Linux, PlatformKind::Windows, PlatformKind::Mac,
                 PlatformKind::Browser, PlatformKind::Android, PlatformKind::IPhone}) {
    if (Name(p) == name) return p;
  }
  return PlatformKind::Unknown;
}

}  // namespace platform
