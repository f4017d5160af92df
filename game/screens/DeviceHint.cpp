/*
 * Chooses between two designer-set texts by a flag and writes the choice into the Label on the
 * same object.
 */
#include "game/screens/DeviceHint.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/Label.h"
#include "vantrel/FlagController.h"

namespace zarnock {

ZK_COMPONENT(DeviceHint, "DeviceHint");

void DeviceHint::Describe(platform::TypeBuilder<DeviceHint>& t) {
  t.Field("keyboard", &DeviceHint::keyboard);
  t.Field("touch", &DeviceHint::touch);
}

void DeviceHint::OnEnabled() {
  platform::Label* label = GetObject()->Find<platform::Label>();
  if (!label) {
    platform::Log::Error("DeviceHint on \"" + GetObject()->Name() + "\" needs a Label on the same object");
    return;
  }
  // The flag is read on enabling and not watched, so a later change shows once the object is
  // enabled again.
  label->SetText(vantrel::FlagController::Check(TOUCH_FLAG) ? touch : keyboard);
}

}  // namespace zarnock
