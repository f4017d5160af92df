#pragma once
// Gives a UI element the registry's hover and click sounds. An unregistered
// name makes the pointer notification fail with the registry's error.

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class ButtonSounds : public platform::Component {
 public:
  static constexpr const char* HOVER_SOUND = "ui-hover";
  static constexpr const char* CLICK_SOUND = "ui-click";

  static void Describe(platform::TypeBuilder<ButtonSounds>&) {}

  /// Plays the click sound, as a click does (keyboard shortcuts use it).
  void PlayClick();

  void OnPointerEnter(const platform::PointerEvent& e) override;
  void OnPointerClick(const platform::PointerEvent& e) override;
};

}  // namespace zarnock
