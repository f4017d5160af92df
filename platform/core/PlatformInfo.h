#pragma once
// The running platform's identity.

#include <string_view>

namespace platform {

enum class PlatformKind { Unknown, Linux, Windows, Mac, Browser, Android, IPhone };

class PlatformInfo {
 public:
  static PlatformKind Current();
  static bool IsEditor();
  /// Whether the game runs in its touch form: on a phone, or on any machine
  /// whose engine was started with the touch option (`--touch`, a phone's
  /// browser). Touch form means on-screen buttons and touch wording; the
  /// keyboard still works where there is one.
  static bool TouchScreen();
  /// Tests may pretend to be another platform.
  static void Override(PlatformKind p);
  static void ClearOverride();
  static std::string_view Name(PlatformKind p);
  /// From a name as written by Name(); Unknown when not recognised.
  static PlatformKind FromName(std::string_view name);
};

}  // namespace platform
