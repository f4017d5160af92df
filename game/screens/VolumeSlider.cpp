/*
 * Holds one volume as a fraction, shows it through the child elements and hands changes to the
 * volume service. Pointer and step input both end in SetValue, which rounds, stores and redraws. A
 * drag passes save as false for each move, and OnPointerUp then requests a single save.
 */
#include "game/screens/VolumeSlider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIRect.h"
#include "vantrel/KVS.h"
#include "vantrel/VolumeController.h"

namespace zarnock {

ZK_COMPONENT(VolumeSlider, "VolumeSlider");

void VolumeSlider::Describe(platform::TypeBuilder<VolumeSlider>& t) {
  t.Field("_volume", &VolumeSlider::_volume);
  t.Field("_track", &VolumeSlider::_track);
  t.Field("_fill", &VolumeSlider::_fill);
  t.Field("_handle", &VolumeSlider::_handle);
  t.Field("_valueLabel", &VolumeSlider::_valueLabel);
  t.Field("_highlight", &VolumeSlider::_highlight);
}

namespace {
// The volume service keeps user volumes in the store; without both (a
// configuration that lists no volumes or no store) they cannot be set.
bool ServiceReady() { return vantrel::KVS::Configured() && vantrel::VolumeController::I(); }
}  // namespace

// Without the service this returns before Show, so the children keep their current look.
void VolumeSlider::OnEnabled() {
  if (!ServiceReady()) {
    platform::Log::Error("VolumeSlider \"" + GetObject()->Name() + "\": no volume service to set \"" + _volume + "\"");
    return;
  }
  const float stored = vantrel::VolumeController::GetUserVolume(_volume);
  // Clamp lets NaN through, so a non-finite stored value is replaced by full volume first.
  _value = std::isfinite(stored) ? std::clamp(stored, 0.0f, 1.0f) : 1.0f;
  Show();
}

void VolumeSlider::SetValue(float value, bool save) {
  if (!std::isfinite(value)) return;
  // Whole percent, so the label and the stored value agree.
  _value = std::round(std::clamp(value, 0.0f, 1.0f) * 100) / 100;
  // Without the service the slider still moves and shows the value, but nothing is stored.
  if (ServiceReady()) {
    vantrel::VolumeController::SetUserVolume(_volume, _value);
    if (save) vantrel::KVS::SaveInBackground();
  }
  Show();
}

void VolumeSlider::SetSelected(bool selected) {
  if (platform::Object* h = _highlight.Get()) h->SetActive(selected);
}

void VolumeSlider::OnPointerDown(const platform::PointerEvent& e) { FollowPointer(e); }
void VolumeSlider::OnDrag(const platform::PointerEvent& e) { FollowPointer(e); }
void VolumeSlider::OnPointerUp(const platform::PointerEvent&) {
  if (vantrel::KVS::Configured()) vantrel::KVS::SaveInBackground();
}

void VolumeSlider::FollowPointer(const platform::PointerEvent& e) {
  const platform::UIRect* rect = _track ? _track.Get() : GetObject()->Find<platform::UIRect>();
  if (!rect) return;
  platform::Vec3 c[4];
  rect->GetWorldCorners(c);
  const float width = c[2].x - c[0].x;
  // The negated test also rejects a NaN width. With a track from x = 2 to x = 6, a pointer at 5
  // gives 0.75 and one at 7 gives 1.25, which SetValue clamps to 1.
  if (!(width > 0)) return;
  SetValue((e.position.x - c[0].x) / width, false);
}

void VolumeSlider::Show() {
  if (platform::UIRect* fill = _fill.Get()) fill->anchorTo.x = _value;
  if (platform::UIRect* handle = _handle.Get()) handle->anchorFrom.x = handle->anchorTo.x = _value;
  // Rounds because most percentages have no exact float form, and truncation could show one less.
  if (platform::Label* label = _valueLabel.Get()) label->SetText(std::to_string(static_cast<int>(std::lround(_value * 100))) + "%");
}

}  // namespace zarnock
