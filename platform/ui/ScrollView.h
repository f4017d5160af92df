#pragma once
// A vertically scrolling area: `content` (a child of `viewport`, usually
// taller) moves up and down inside `viewport` by pointer drags and the
// mouse wheel, clamped so that the content never leaves the viewport's
// range. The content shows only inside the viewport: elements partly
// outside are cut at its edges (and take no pointer there), elements wholly
// outside are not drawn.
//
// Normalized position: 0 when the content's bottom meets the viewport's
// bottom, 1 when its top meets the viewport's top. Content that fits in
// the viewport stays top-aligned (position 1).
//
// Drags that start on any element of the scroll view reach it (the UI
// facility sends drags and the wheel to the nearest enclosing scroll view).

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

class UIRect;

class ScrollView : public Component {
 public:
  Ref<UIRect> content;
  /// The visible area; the UIRect on the same object when not set.
  Ref<UIRect> viewport;
  /// UIRoot units moved per wheel notch.
  float wheelStep = 60;

  static void Describe(TypeBuilder<ScrollView>& t);

  UIRect* Content() const;
  UIRect* Viewport() const;
  float ScrollFraction() const;
  /// Moves the content to a position, clamped to [0, 1].
  void SetScrollFraction(float position);
  /// Moves the content by canvas units (positive: up), clamped.
  void ScrollBy(float canvasUnits);

  void OnDrag(const PointerEvent& e) override;
  void OnScroll(const PointerEvent& e, float wheel) override;

 protected:
  void OnCreated() override;

 private:
  bool Measure(float& contentMinY, float& contentHeight, float& viewMinY, float& viewHeight) const;
};

}  // namespace platform
