#pragma once
// A hint worded for the device in hand: on enable it writes `touch` into the
// Label on its object when the game runs in its touch form (the
// "platform_phone" flag: phones, a phone's browser, --touch), and `keyboard`
// otherwise, so a phone never reads "press ENTER".
//
//   { "type": "DeviceHint", "keyboard": "ENTER to play", "touch": "tap PLAY" }

#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class DeviceHint : public platform::Component {
 public:
  static constexpr const char* TOUCH_FLAG = "platform_phone";

  std::string keyboard;
  std::string touch;

  static void Describe(platform::TypeBuilder<DeviceHint>& t);

 protected:
  void OnEnabled() override;
};

}  // namespace zarnock
