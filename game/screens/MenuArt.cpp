/*
 * Works out the piece's place, size and turn afresh from the camera's view each frame, so a
 * changed screen shape takes effect without any event. Enabling places it at once, starting from
 * the angle the object already had.
 */
#include "game/screens/MenuArt.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/UIRect.h"

namespace zarnock {

ZK_COMPONENT(MenuArt, "MenuArt");

void MenuArt::Describe(platform::TypeBuilder<MenuArt>& t) {
  t.Field("anchor", &MenuArt::anchor);
  t.Field("portraitAnchor", &MenuArt::portraitAnchor);
  t.Field("scale", &MenuArt::scale);
  t.Field("portraitScale", &MenuArt::portraitScale);
  t.Field("spin", &MenuArt::spin);
  t.Field("portraitMinAspect", &MenuArt::portraitMinAspect);
}

void MenuArt::OnEnabled() {
  _angle = GetObject()->LocalRotation().ZAngle();
  Place();
}

void MenuArt::OnFrameUpdate() {
  // Wrapping keeps the angle small, so the float does not lose precision while the menu stays
  // open.
  _angle = std::fmod(_angle + spin * platform::Time::RealFrameDelta(), 360.0f);
  Place();
}

void MenuArt::Place() {
  const platform::Camera* camera = platform::Camera::Primary();
  const float h = static_cast<float>(platform::Screen::Height());
  if (!camera || !(h > 0)) return;
  const float halfHeight = camera->HalfHeight();
  const float halfWidth = halfHeight * static_cast<float>(platform::Screen::Width()) / h;
  const bool tall = platform::UIRect::PortraitScreen();
  // At 1.6, an upright screen 1000 wide needs a height of at least 1600.
  const bool room = !tall || h >= portraitMinAspect * static_cast<float>(platform::Screen::Width());
  // Only the children are switched, so this object stays active and can show them again.
  for (platform::Object* child : GetObject()->Children())
    if (child->ActiveFlag() != room) child->SetActive(room);
  const platform::Vec2 at = tall ? portraitAnchor : anchor;
  const platform::Vec3 centre = camera->GetObject()->Position();
  platform::Object* o = GetObject();
  // Maps fractions 0..1 to -1..1 around the camera: x 0.14 gives 0.28 - 1 = -0.72 half widths,
  // left of the centre.
  o->SetPosition({centre.x + (at.x * 2 - 1) * halfWidth, centre.y + (at.y * 2 - 1) * halfHeight, o->Position().z});
  const float s = tall ? portraitScale : scale;
  o->SetLocalScale({s, s, 1});
  o->SetLocalRotation(platform::Quat::Euler(0, 0, _angle));
}

}  // namespace zarnock
