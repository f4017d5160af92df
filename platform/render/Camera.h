#pragma once
// An orthographic 2D camera looking down the z axis. Its object's world x, y
// is the centre of the view and the object's z rotation turns the view; the
// half height (`halfHeight`) is half the visible height in world units, and the
// visible width follows from the screen's aspect.
//
// Screen pixels have their origin at the bottom-left corner of the screen,
// like Input's pointer positions.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

class Camera : public Component {
 public:
  static constexpr float DEFAULT_HALF_HEIGHT = 5.0f;

  /// Half the visible height in world units (designer field; kept above 0).
  float halfHeight = DEFAULT_HALF_HEIGHT;
  /// Colour the frame is cleared to when this is the primary camera.
  Color backgroundColor{0.02f, 0.03f, 0.08f, 1};

  static void Describe(TypeBuilder<Camera>& t);

  /// The first active-and-enabled camera, in the order they were enabled;
  /// nullptr when there is none.
  static Camera* Primary();

  float HalfHeight() const { return halfHeight; }
  /// Sets the half height; values that are not above 0 are ignored
  /// with an error.
  void SetHalfHeight(float size);

  /// World units per screen pixel at the current screen size.
  float UnitsPerPixel() const;
  /// A screen position (pixels, origin bottom-left) as a world position.
  Vec2 ScreenToWorld(Vec2 pixels) const;
  /// A world position as a screen position (pixels, origin bottom-left).
  Vec2 WorldToScreen(Vec2 world) const;
  /// The world rectangle the screen shows (its bounding box when rotated).
  Rect WorldViewRect() const;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace platform
