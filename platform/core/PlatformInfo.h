#pragma once
// The running platform's identity.

#include <string_view>

namespace platform {

enum class RuntimePlatform { Unknown, LinuxPlayer, WindowsPlayer, OSXPlayer, WebGLPlayer, Android, IPhonePlayer };

class PlatformInfo {
 public:
  static RuntimePlatform Current();
  static bool IsEditor();
  /// Whether the game runs in its touch form: on a phone, or on any machine
  /// whose engine was started with the touch option (`--touch`, a phone's
  /// browser). Touch form means on-screen buttons and touch wording; the
  /// keyboard still works where there is one.
  static bool TouchScreen();
  /// Tests may pretend to be another platform.
  static void Override(RuntimePlatform p);
  static void ClearOverride();
  static std::string_view Name(RuntimePlatform p);
  /// From a name as written by Name(); Unknown when not recognised.
  static RuntimePlatform FromName(std::string_view name);
};

}  // namespace platform
