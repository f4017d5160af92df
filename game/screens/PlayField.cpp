/*
 * Lends the element's rectangle to the main camera's framing on enable and takes it back on
 * disable. The layout saved at creation is the base for each enable, so the touch shift does not
 * add up when the element is switched off and on.
 */
#include "game/screens/PlayField.h"

#include "game/screens/DeviceHint.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/ui/UIRect.h"
#include "vantrel/CameraRectPositioner2D.h"
#include "vantrel/FlagController.h"

namespace zarnock {

ZK_COMPONENT(PlayField, "PlayField");

void PlayField::Describe(platform::TypeBuilder<PlayField>& t) { t.Field("touchLeft", &PlayField::touchLeft); }

void PlayField::OnCreated() {
  if (const platform::UIRect* rect = GetObject()->Find<platform::UIRect>()) {
    _sizeExtra = rect->sizeExtra;
    _anchorOffset = rect->anchorOffset;
  }
}

void PlayField::OnEnabled() {
  platform::UIRect* rect = GetObject()->Find<platform::UIRect>();
  if (rect) {
    const float left = vantrel::FlagController::Check(DeviceHint::TOUCH_FLAG) ? touchLeft : 0;
    // Narrowing by `left` and moving by half of it keeps the right edge of a centred rectangle in
    // place: with 300, the width loses 300 and the centre moves 150.
    rect->sizeExtra = {_sizeExtra.x - left, _sizeExtra.y};
    rect->anchorOffset = {_anchorOffset.x + left / 2, _anchorOffset.y};
  }
  platform::Camera* camera = platform::Camera::Primary();
  vantrel::CameraRectPositioner2D* framing =
      camera ? camera->GetObject()->Find<vantrel::CameraRectPositioner2D>() : nullptr;
  // A HUD shown without the gameplay camera (a test, a tool) frames nothing.
  if (!rect || !framing) return;
  framing->uiRect = rect;
  _framing = framing;
}

void PlayField::OnDisabled() {
  vantrel::CameraRectPositioner2D* framing = _framing.Get();
  // Cleared only while it is still this rectangle, so a field that took over the framing since
  // then keeps it.
  if (framing && framing->uiRect.Get() == GetObject()->Find<platform::UIRect>()) framing->uiRect = nullptr;
  _framing = nullptr;
}

}  // namespace zarnock
