#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/ui/Affine2.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIRect.h"

namespace platform {

ZK_COMPONENT(ScrollView, "ScrollView");

namespace {

// Vertical extent of an element in canvas units, and how far one unit of
// its anchored position moves it there.
void Extent(const UIRect& r, float& minY, float& height, float* unitsPerOffset) {
  Affine2 m;
  Rect local;
  r.ComputeInUIRoot(m, local);
  const Vec2 c[4] = {m * Vec2{local.x, local.y}, m * Vec2{local.x, local.y + local.height},
                     m * Vec2{local.x + local.width, local.y + local.height}, m * Vec2{local.x + local.width, local.y}};
  float lo = c[0].y, hi = c[0].y;
  for (const Vec2& p : c) { lo = std::min(lo, p.y); hi = std::max(hi, p.y); }
  minY = lo;
  height = hi - lo;
  if (unitsPerOffset) {
    // m includes the element's own scale, which does not apply to its offset.
    const float own = r.GetObject()->LocalScale().y;
    const float k = std::fabs(own) > 1e-6f ? m.d / own : m.d;
    *unitsPerOffset = std::fabs(k) > 1e-6f ? k : 1.0f;
  }
}

}  // namespace

void ScrollView::Describe(TypeBuilder<ScrollView>& t) {
  t.Field("content", &ScrollView::content);
  t.Field("viewport", &ScrollView::viewport);
  t.Field("wheelStep", &ScrollView::wheelStep);
}

void ScrollView::OnCreated() {
  if (!viewport) viewport = GetObject()->Find<UIRect>();
}

UIRect* ScrollView::Content() const { return content.Get(); }

UIRect* ScrollView::Viewport() const { return viewport ? viewport.Get() : GetObject()->Find<UIRect>(); }

bool ScrollView::Measure(float& contentMinY, float& contentHeight, float& viewMinY, float& viewHeight) const {
  const UIRect* c = Content();
  const UIRect* v = Viewport();
  if (!c || !v) return false;
  Extent(*c, contentMinY, contentHeight, nullptr);
  Extent(*v, viewMinY, viewHeight, nullptr);
  return true;
}

float ScrollView::ScrollFraction() const {
  float cMin, hc, vMin, hv;
  if (!Measure(cMin, hc, vMin, hv) || hc <= hv) return 1;
  return Clamp((vMin - cMin) / (hc - hv), 0, 1);
}

void ScrollView::SetScrollFraction(float position) {
  float cMin, hc, vMin, hv;
  // A NaN would stick in the content's offset and hide it for good.
  if (std::isnan(position) || !Measure(cMin, hc, vMin, hv)) return;
  const float n = hc <= hv ? 1 : Clamp(position, 0, 1);
  ScrollBy(vMin - n * (hc - hv) - cMin);
}

void ScrollView::ScrollBy(float canvasUnits) {
  UIRect* c = Content();
  float cMin, hc, vMin, hv;
  if (!c || std::isnan(canvasUnits) || !Measure(cMin, hc, vMin, hv)) return;
  // Bottom edge of the content between "bottom meets bottom" and "top meets top".
  const float lo = std::min(vMin, vMin + hv - hc), hi = std::max(vMin, vMin + hv - hc);
  const float target = hc <= hv ? vMin + hv - hc : Clamp(cMin + canvasUnits, lo, hi);
  float unused, unusedH, k = 1;
  Extent(*c, unused, unusedH, &k);
  c->anchorOffset.y += (target - cMin) / k;
}

void ScrollView::OnDrag(const PointerEvent& e) {
  const UIRoot* canvas = Viewport() ? Viewport()->GetUIRoot() : nullptr;
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  ScrollBy(e.delta.y / (scale > 0 ? scale : 1.0f));
}

void ScrollView::OnScroll(const PointerEvent&, float wheel) { ScrollBy(-wheel * wheelStep); }

}  // namespace platform
