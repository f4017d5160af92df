/*
 * Fits a world rectangle into the whole screen, or into a UI rectangle if one is set, by adjusting
 * the camera's half height and its object's position. OnEnabled finds the camera and records the
 * object's z; each frame update then computes size and offset afresh, or does nothing without a
 * camera.
 */
#include "vantrel/CameraRectPositioner2D.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/UIRect.h"

namespace vantrel {

ZK_COMPONENT(CameraRectPositioner2D, "CameraRectPositioner2D");

void CameraRectPositioner2D::Describe(platform::TypeBuilder<CameraRectPositioner2D>& t) {
  t.Field("worldRect", &CameraRectPositioner2D::worldRect);
  t.Field("uiRect", &CameraRectPositioner2D::uiRect);
  t.Field("extraOffset", &CameraRectPositioner2D::extraOffset);
}

float CameraRectPositioner2D::FullScreenSize(platform::Rect world, float aspect) {
  // A half height s shows 2s by 2s * aspect, so the more demanding side decides. A 20 by 10 world
  // needs 5 at aspect 2, but 10 at aspect 1.
  return 0.5f * std::max(world.width / aspect, world.height);
}

void CameraRectPositioner2D::OnEnabled() {
  _cam = GetObject()->Find<platform::Camera>();
  if (!_cam) platform::Log::Error("CameraRectPositioner2D on \"" + GetObject()->Name() + "\" has no Camera beside it");
  // The updates write this z plus extraOffset.z, so reading z back in each frame would add the
  // offset again and again.
  _initialZ = GetObject()->Position().z;
}

void CameraRectPositioner2D::OnFrameUpdate() {
  platform::Camera* cam = _cam.Get();
  if (!cam) return;
  platform::Object* o = GetObject();
  float size;
  platform::Vec2 offset;
  if (const platform::UIRect* ui = uiRect.Get()) {
    // Measure the UI rectangle in a fixed reference pose, so the result does
    // not depend on last frame's framing.
    o->SetPosition({0, 0, _initialZ});
    cam->SetHalfHeight(REFERENCE_SIZE);
    ui->GetWorldCorners(uiRectCorners.data());
    const platform::Vec2 bl = cam->ScreenToWorld(uiRectCorners[0].XY());
    const platform::Vec2 tr = cam->ScreenToWorld(uiRectCorners[2].XY());
    const platform::Rect r{bl.x, bl.y, tr.x - bl.x, tr.y - bl.y};
    // Each term scales the reference size by world extent over measured extent, and the larger
    // makes both sides fit: a 20 by 10 world in a measured 10 by 10 needs twice the reference
    // size.
    size = std::max(REFERENCE_SIZE / (r.width / worldRect.width), REFERENCE_SIZE / (r.height / worldRect.height));
    // The centre as measured in the reference pose, in its world units:
    // subtracted as it is, whatever the final size.
    offset = r.Center();
  } else {
    const float aspect = static_cast<float>(platform::Screen::Width()) / static_cast<float>(platform::Screen::Height());
    size = FullScreenSize(worldRect, aspect);
  }
  cam->SetHalfHeight(size);
  const platform::Vec2 c = worldRect.Center();
  o->SetPosition({c.x - offset.x + extraOffset.x, c.y - offset.y + extraOffset.y, _initialZ + extraOffset.z});
}

}  // namespace vantrel
