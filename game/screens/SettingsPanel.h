#pragma once
// The settings panel of the menu and the pause overlay: music and effects
// volume sliders and a Back button. It sits on an always-active object and
// shows or hides its `_panel` child; buttons open it by name ("Open").
//
// Keyboard: Up / Down (W / S) choose a slider, Left / Right (A / D) move it
// by STEP; Escape or Backspace press Back (a KeyboardShortcut in the
// content). Pointers press and drag the sliders themselves.
//
// In the touch form the first Open adds `_touchRow` (a template: the
// vibration switch) to `_card` in place of the hint `_hint`; games on a
// keyboard never carry it. The first Open also adds `_onlineRow` (a
// template: the ONLINE button beside BACK and its card) to `_panel`.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
class Object;
}  // namespace platform

namespace zarnock {

class VolumeSlider;

class SettingsPanel : public platform::Component {
 public:
  /// Keyboard step of a slider.
  static constexpr float STEP = 0.1f;

  static void Describe(platform::TypeBuilder<SettingsPanel>& t);

  bool IsOpen() const;
  void Open();
  /// Hides the panel and saves the store (off the frame).
  void Close();
  int Selected() const { return _selected; }

 protected:
  void OnEnabled() override;
  void OnFrameUpdate() override;

 private:
  void Select(int index);

  platform::Ref<platform::Object> _panel;
  std::vector<platform::Ref<VolumeSlider>> _sliders;
  std::string _touchRow;
  platform::Ref<platform::Object> _card;
  platform::Ref<platform::Object> _hint;
  platform::Ref<platform::Object> _row;
  std::string _onlineRow;
  platform::Ref<platform::Object> _online;
  int _selected = 0;
};

}  // namespace zarnock
