#pragma once
// The part of the screen the game's field is framed in: while enabled it is
// the `uiRect` of the main camera's framing, so the gameplay camera fits its
// world rectangle (the ship's whole reach) inside this element, clear of the
// HUD's bands and the thumbs' buttons, and shows more of the world around
// it. In the touch form ("platform_phone") the field's left edge moves
// `touchLeft` canvas units right, clear of the climb and dive buttons. Only
// the view moves; the world and its rules are the same on every screen.
//
//   { "type": "PlayField", "touchLeft": 300 }   (on an element with a UIRect)

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace vantrel {
class CameraRectPositioner2D;
}

namespace zarnock {

class PlayField : public platform::Component {
 public:
  float touchLeft = 0;

  static void Describe(platform::TypeBuilder<PlayField>& t);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  platform::Ref<vantrel::CameraRectPositioner2D> _framing;
  platform::Vec2 _sizeExtra, _anchorOffset;  // the rectangle's own layout
};

}  // namespace zarnock
