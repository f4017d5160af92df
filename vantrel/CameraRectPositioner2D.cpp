#include "vantrel/CameraRectPositioner2D.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

namespace vantrel {

ZK_COMPONENT(CameraRectPositioner2D, "CameraRectPositioner2D");

void CameraRectPositioner2D::Describe(platform::TypeBuilder<CameraRectPositioner2D>& t) {
  t.Field("worldRect", &CameraRectPositioner2D::worldRect);
  t.Field("extraOffset", &CameraRectPositioner2D::extraOffset);
}

float CameraRectPositioner2D::FullScreenSize(platform::Rect world, float aspect) {
  return 0.5f * std::max(world.width / aspect, world.height);
}

void CameraRectPositioner2D::OnEnabled() {
  _cam = GetObject()->GetComponent<platform::Camera>();
  if (!_cam) platform::Log::Error("CameraRectPositioner2D on \"" + GetObject()->Name() + "\" has no Camera beside it");
  _initialZ = GetObject()->Position().z;
}

void CameraRectPositioner2D::OnFrameUpdate() {
  platform::Camera* cam = _cam.Get();
  if (!cam) return;
  platform::Object* o = GetObject();
  const float aspect = static_cast<float>(platform::Screen::Width()) / static_cast<float>(platform::Screen::Height());
  const float size = FullScreenSize(worldRect, aspect);
  const platform::Vec2 offset;
  cam->SetOrthographicSize(size);
  const platform::Vec2 c = worldRect.Center();
  o->SetPosition({c.x - offset.x + extraOffset.x, c.y - offset.y + extraOffset.y, _initialZ + extraOffset.z});
}

}  // namespace vantrel
