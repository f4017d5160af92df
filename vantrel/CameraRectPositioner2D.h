#pragma once
// Fits the orthographic camera on its object to a world rectangle: every
// frame it picks the orthographic size and the camera position so that
// `worldRect` is entirely visible, on the whole screen or, with `uiRect`,
// inside that rectangle of the screen-space interface.
//
// Runs at the default execution order, so an owner that writes `worldRect`
// at a lower order (the gameplay camera) is framed in the same frame.

#include <array>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
class Camera;
class UIRect;
}  // namespace platform

namespace vantrel {

class CameraRectPositioner2D : public platform::Component {
 public:
  /// Orthographic size of the pose in which `uiRect` is measured.
  static constexpr float REFERENCE_SIZE = 5.0f;

  /// The world area that must be visible (world units).
  platform::Rect worldRect{-8, -4.5f, 16, 9};
  /// Optional: fit the world area into this rectangle of the screen instead.
  platform::Ref<platform::UIRect> uiRect;
  /// Added to the final camera position (world units).
  platform::Vec3 extraOffset;

  /// Orthographic size that shows `world` on a screen of the given aspect
  /// (width / height) without `uiRect`.
  static float FullScreenSize(platform::Rect world, float aspect);

  static void Describe(platform::TypeBuilder<CameraRectPositioner2D>& t);

 protected:
  void OnEnabled() override;
  void OnFrameUpdate() override;

 private:
  platform::Ref<platform::Camera> _cam;
  float _initialZ = 0;
  std::array<platform::Vec3, 4> uiRectCorners{};
};

}  // namespace vantrel
