#pragma once
// The headless run's summary line: the engine's own fields plus whatever the
// registered contributors add (the game adds its score fields).

#include "platform/core/Json.h"

namespace platform {

class RunReport {
 public:
  using Contributor = void (*)(nlohmann::ordered_json& summary);
  static bool Register(Contributor fn);
  /// {"scene":..., "frames":..., "seconds":..., <contributions>, "objects":...}
  static nlohmann::ordered_json Build();
};

}  // namespace platform
