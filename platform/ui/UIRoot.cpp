/*
 * Defines the canvas that UIRect layouts end at: its rectangle, its scale and the mapping of its
 * points to pixels or world units. While enabled, a canvas is registered with the running
 * UIFacility. RootRect divides the screen by ScaleFactor and ToOutput multiplies by it, so the two
 * must keep using the same factor.
 */
#include "platform/ui/UIRoot.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/render/Screen.h"
#include "platform/ui/UIFacility.h"

namespace platform {

ZK_COMPONENT(UIRoot, "UIRoot");

void FieldTraits<UISpace, void>::Load(const Json& j, UISpace& out, FieldContext& ctx) {
  LoadEnum(j, out, ctx, {{"screen", UISpace::Screen}, {"world", UISpace::World}});
}

void FieldTraits<UIScaleMode, void>::Load(const Json& j, UIScaleMode& out, FieldContext& ctx) {
  LoadEnum(j, out, ctx,
           {{"short", UIScaleMode::ShortSide}, {"height", UIScaleMode::MatchHeight}, {"min", UIScaleMode::Shrink}});
}

void UIRoot::Describe(TypeBuilder<UIRoot>& t) {
  t.Field("space", &UIRoot::space);
  t.Field("designSize", &UIRoot::designSize);
  t.Field("scaleMode", &UIRoot::scaleMode);
  t.Field("worldSize", &UIRoot::worldSize);
  t.Field("sortOrder", &UIRoot::sortOrder);
}

void UIRoot::OnEnabled() {
  if (UIFacility* f = UIFacility::Current()) f->AddUIRoot(this);
}

void UIRoot::OnDisabled() {
  if (UIFacility* f = UIFacility::Current()) f->RemoveUIRoot(this);
}

float UIRoot::ScaleFactor() const {
  if (space == UISpace::World) return 1;
  // Each side falls back to its default separately, which keeps the divisors in ScaleFor above
  // zero.
  const Vec2 reference{designSize.x > 0 ? designSize.x : DESIGN_WIDTH,
                       designSize.y > 0 ? designSize.y : DESIGN_HEIGHT};
  return ScaleFor(scaleMode, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()), reference);
}

float UIRoot::ScaleFor(UIScaleMode mode, float w, float h, Vec2 reference) {
  switch (mode) {
    // For a 1080x2400 screen and a 1920x1080 reference, ShortSide gives 1080 / 1080 = 1,
    // MatchHeight 2400 / 1080 = 2.22 and Shrink min(0.5625, 2.22) = 0.5625.
    case UIScaleMode::ShortSide: return std::min(w, h) / std::min(reference.x, reference.y);
    case UIScaleMode::MatchHeight: return h / reference.y;
    case UIScaleMode::Shrink: break;
  }
  return std::min(w / reference.x, h / reference.y);
}

Rect UIRoot::RootRect() const {
  // Centred on the object's origin: a worldSize of 4x2 spans -2 to 2 across and -1 to 1 up.
  if (space == UISpace::World) return {-worldSize.x / 2, -worldSize.y / 2, worldSize.x, worldSize.y};
  const float s = ScaleFactor();
  return {0, 0, static_cast<float>(Screen::Width()) / s, static_cast<float>(Screen::Height()) / s};
}

Vec2 UIRoot::ToOutput(Vec2 p) const {
  if (space == UISpace::World) return GetObject()->TransformPoint({p.x, p.y, 0}).XY();
  return p * ScaleFactor();
}

}  // namespace platform
