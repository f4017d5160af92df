/*
 * Works out where a UI element lies by climbing from its object to the nearest ancestor with a
 * UIRoot or UIRect. ComputeInUIRoot does the climb and recurses through enclosing elements, and
 * PlaceIn does the anchor arithmetic for one level. Rect, GetWorldCorners and ContainsScreenPoint
 * all start from that result and differ in the space they convert to or from.
 */
#include "platform/ui/UIRect.h"

#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Affine2.h"
#include "platform/ui/UIRoot.h"

namespace platform {

ZK_COMPONENT(UIRect, "UIRect");

namespace {

// Elements outside any canvas lay out as under a default screen canvas.
float DefaultScale() {
  return UIRoot::ScaleFor(UIScaleMode::ShortSide, static_cast<float>(Screen::Width()),
                          static_cast<float>(Screen::Height()), {UIRoot::DESIGN_WIDTH, UIRoot::DESIGN_HEIGHT});
}

Rect DefaultRoot() {
  // On a 1280x720 screen the scale is 720 / 1080 = 0.667, which gives a root of 1920x1080 units.
  const float s = DefaultScale();
  return {0, 0, static_cast<float>(Screen::Width()) / s, static_cast<float>(Screen::Height()) / s};
}

}  // namespace

void UIRect::Describe(TypeBuilder<UIRect>& t) {
  t.Field("anchorFrom", &UIRect::anchorFrom);
  t.Field("anchorTo", &UIRect::anchorTo);
  t.Field("pivot", &UIRect::pivot);
  t.Field("sizeExtra", &UIRect::sizeExtra);
  t.Field("anchorOffset", &UIRect::anchorOffset);
  t.Field("portrait", &UIRect::portrait);
}

bool UIRect::PortraitScreen() { return Screen::Height() > Screen::Width(); }

void UIRect::PlaceIn(const platform::Rect& parent, platform::Rect& local, Vec2& pivotInParent) const {
  const bool tall = PortraitScreen();
  auto pick = [tall](const std::optional<Vec2>& p, Vec2 own) { return tall && p ? *p : own; };
  const Vec2 aMin = pick(portrait.anchorFrom, anchorFrom), aMax = pick(portrait.anchorTo, anchorTo);
  const Vec2 piv = pick(portrait.pivot, pivot), delta = pick(portrait.sizeExtra, sizeExtra);
  const Vec2 offset = pick(portrait.anchorOffset, anchorOffset);
  const Vec2 amin{parent.x + aMin.x * parent.width, parent.y + aMin.y * parent.height};
  const Vec2 amax{parent.x + aMax.x * parent.width, parent.y + aMax.y * parent.height};
  // With a parent 1920 wide, anchors 0 to 1, sizeExtra -80 and pivot 0.5, the width is 1840, the
  // pivot sits at 960 and local x starts at -920: a margin of 40 on both sides.
  const Vec2 size = amax - amin + delta;
  pivotInParent = {amin.x + (amax.x - amin.x) * piv.x + offset.x, amin.y + (amax.y - amin.y) * piv.y + offset.y};
  local = {-piv.x * size.x, -piv.y * size.y, size.x, size.y};
}

void UIRect::ComputeInUIRoot(Affine2& toUIRoot, platform::Rect& local) const {
  const Object* self = GetObject();
  // An object that carries a UIRoot takes the canvas rectangle itself, so its own anchors and
  // sizes have no effect.
  if (const UIRoot* own = self->Find<UIRoot>()) {
    toUIRoot = {};
    local = own->RootRect();
    return;
  }
  Affine2 parentM;
  platform::Rect parentRect = DefaultRoot();
  // Ancestors with neither component are passed over, and their transforms do not count. UIRoot is
  // tested before UIRect so that the climb ends at the canvas.
  for (const Object* o = self->Parent(); o; o = o->Parent()) {
    if (const UIRoot* cv = o->Find<UIRoot>()) {
      parentRect = cv->RootRect();
      break;
    }
    if (const UIRect* r = o->Find<UIRect>()) {
      r->ComputeInUIRoot(parentM, parentRect);
      break;
    }
  }
  Vec2 pivotPos;
  PlaceIn(parentRect, local, pivotPos);
  const Vec3 s = self->LocalScale();
  // The pivot is in the parent's local units, so the element's own pose must apply first and the
  // parent's matrix after it.
  toUIRoot = parentM * Affine2::Pose(pivotPos, self->LocalRotation().ZAngle(), {s.x, s.y});
}

platform::Rect UIRect::Rect() const {
  Affine2 m;
  platform::Rect local;
  ComputeInUIRoot(m, local);
  return local;
}

UIRoot* UIRect::GetUIRoot() const { return GetObject()->FindInAncestors<UIRoot>(); }

void UIRect::GetWorldCorners(Vec3 out[4]) const {
  Affine2 m;
  platform::Rect r;
  ComputeInUIRoot(m, r);
  const Vec2 local[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  const UIRoot* canvas = GetUIRoot();
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = m * local[i];
    out[i] = canvas ? Vec3(canvas->ToOutput(p), 0) : Vec3(p * DefaultScale(), 0);
  }
}

bool UIRect::ContainsScreenPoint(Vec2 pixels) const {
  Affine2 m;
  platform::Rect r;
  ComputeInUIRoot(m, r);
  const UIRoot* canvas = GetUIRoot();
  Vec2 canvasPoint;
  // A world canvas needs the camera to turn pixels into a world point; without a primary camera
  // nothing is hit.
  if (canvas && canvas->space == UISpace::World) {
    const Camera* cam = Camera::Primary();
    if (!cam) return false;
    canvasPoint = canvas->GetObject()->InverseTransformPoint(Vec3(cam->ScreenToWorld(pixels), 0)).XY();
  } else {
    canvasPoint = pixels / (canvas ? canvas->ScaleFactor() : DefaultScale());
  }
  Affine2 inv;
  // Taking the point back into local units keeps this a plain rectangle test for rotated elements.
  // A transform with no inverse, such as a zero scale, contains no point.
  return m.Invert(inv) && r.Contains(inv * canvasPoint);
}

}  // namespace platform
