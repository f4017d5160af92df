/*
 * Registers a canvas with the UI facility while enabled and defines its coordinate system. Screen
 * canvases lay out in units of pixels divided by ScaleFactor, and ToOutput multiplies by the same
 * factor to get back to pixels. World canvases keep a scale of 1 and go through the object's
 * transform instead.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/render/Screen.h"
#include "platform/ui/UIFacility.h"

namespace platform {

ZK_COMPONENT(Canvas, "Canvas");

void FieldTraits<CanvasSpace, void>::Load(const Json& j, CanvasSpace& out, FieldContext& ctx) {
  LoadEnum(j, out, ctx, {{"screen", CanvasSpace::Screen}, {"world", CanvasSpace::World}});
}

void FieldTraits<CanvasScaleMode, void>::Load(const Json& j, CanvasScaleMode& out, FieldContext& ctx) {
  LoadEnum(j, out, ctx,
           {{"short", CanvasScaleMode::ShortSide}, {"height", CanvasScaleMode::MatchHeight}, {"min", CanvasScaleMode::Shrink}});
}

void Canvas::Describe(TypeBuilder<Canvas>& t) {
  t.Field("space", &Canvas::space);
  t.Field("referenceResolution", &Canvas::referenceResolution);
  t.Field("scaleMode", &Canvas::scaleMode);
  t.Field("worldSize", &Canvas::worldSize);
  t.Field("sortOrder", &Canvas::sortOrder);
}

void Canvas::OnEnabled() {
  if (UIFacility* f = UIFacility::Current()) f->AddCanvas(this);
}

void Canvas::OnDisabled() {
  if (UIFacility* f = UIFacility::Current()) f->RemoveCanvas(this);
}

float Canvas::ScaleFactor() const {
  if (space == CanvasSpace::World) return 1;
  // Each axis falls back to its default separately, which keeps the divisions in ScaleFor away
  // from zero.
  const Vec2 reference{referenceResolution.x > 0 ? referenceResolution.x : REFERENCE_WIDTH,
                       referenceResolution.y > 0 ? referenceResolution.y : REFERENCE_HEIGHT};
  return ScaleFor(scaleMode, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()), reference);
}

// For an 800 x 1200 screen and a 400 x 200 reference, ShortSide gives 800 / 200 = 4, MatchHeight
// 1200 / 200 = 6, and Shrink min(2, 6) = 2, at which the whole reference area fits.
float Canvas::ScaleFor(CanvasScaleMode mode, float w, float h, Vec2 reference) {
  switch (mode) {
    case CanvasScaleMode::ShortSide: return std::min(w, h) / std::min(reference.x, reference.y);
    case CanvasScaleMode::MatchHeight: return h / reference.y;
    case CanvasScaleMode::Shrink: break;
  }
  return std::min(w / reference.x, h / reference.y);
}

Rect Canvas::RootRect() const {
  // Centred on the object's origin: a worldSize of (4, 2) starts at (-2, -1), while a screen
  // canvas starts at (0, 0).
  if (space == CanvasSpace::World) return {-worldSize.x / 2, -worldSize.y / 2, worldSize.x, worldSize.y};
  const float s = ScaleFactor();
  return {0, 0, static_cast<float>(Screen::Width()) / s, static_cast<float>(Screen::Height()) / s};
}

Vec2 Canvas::ToOutput(Vec2 p) const {
  if (space == CanvasSpace::World) return GetObject()->TransformPoint({p.x, p.y, 0}).XY();
  return p * ScaleFactor();
}

}  // namespace platform
