#pragma once
// A slider for one user volume of the volume service ("Music", "Sfx"): a
// press or a drag on it sets the volume from where the pointer is along
// `_track` (its left end 0, its right end 1; beyond the ends the value
// stays at 0 or 1). The slider's own rectangle is what catches the pointer:
// make it reach half a knob past both ends of the track, so the whole knob
// takes a press at every value. Step moves it by a fraction (the settings panel's
// keyboard). The value goes through VolumeController, which keeps it in the
// key-value store; the store is saved (off the frame) when the pointer lets
// go and after every step, so the volumes hold across runs.
//
// Its children show the value: `_fill` and `_handle` (their anchors follow
// the value), `_valueLabel` ("80%") and `_highlight` (shown while the
// panel's keyboard selection is on this slider).

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
class Label;
class Object;
class UIRect;
}  // namespace platform

namespace zarnock {

class VolumeSlider : public platform::Component {
 public:
  static void Describe(platform::TypeBuilder<VolumeSlider>& t);

  /// The current value in [0, 1].
  float Value() const { return _value; }
  /// Sets the volume (clamped to [0, 1]); `save` also saves the store.
  void SetValue(float value, bool save);
  void Step(float delta) { SetValue(_value + delta, true); }
  void SetSelected(bool selected);

  void OnPointerDown(const platform::PointerEvent& e) override;
  void OnDrag(const platform::PointerEvent& e) override;
  void OnPointerUp(const platform::PointerEvent& e) override;

 protected:
  void OnEnabled() override;

 private:
  void FollowPointer(const platform::PointerEvent& e);
  void Show();

  std::string _volume;
  /// The span of the values; the slider's own rectangle when not set.
  platform::Ref<platform::UIRect> _track;
  platform::Ref<platform::UIRect> _fill;
  platform::Ref<platform::UIRect> _handle;
  platform::Ref<platform::Label> _valueLabel;
  platform::Ref<platform::Object> _highlight;
  float _value = 1;
};

}  // namespace zarnock
