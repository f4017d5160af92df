/*
 * Turns a scroll position into two animation booleans. Enabling finds the animation on the object
 * itself and the scroll view there or above, then refreshes at once, so the values are set before
 * the first frame update.
 */
#include "vantrel/ScrollRectAnimatorHelper.h"

#include "platform/anim/GraphPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UIRect.h"

namespace vantrel {

ZK_COMPONENT(ScrollRectAnimatorHelper, "ScrollRectAnimatorHelper");

void ScrollRectAnimatorHelper::Describe(platform::TypeBuilder<ScrollRectAnimatorHelper>& t) {
  t.Field("padding", &ScrollRectAnimatorHelper::padding);
}

ScrollRectAnimatorHelper::Ends ScrollRectAnimatorHelper::Measure(float contentHeight, float viewportHeight,
                                                                 float padding, float position) {
  // Also keeps the division below from a zero or negative divisor.
  if (!(contentHeight > viewportHeight)) return {true, true};
  // Converts padding to a fraction of the hidden height: content 500, viewport 300 and padding 20
  // give 20 / 200 = 0.1, so top is from 0.9 up and bottom up to 0.1. Padding of half the hidden
  // height or more can make both true.
  const float p = padding / (contentHeight - viewportHeight);
  return {position >= 1 - p, position <= p};
}

void ScrollRectAnimatorHelper::OnEnabled() {
  _animator = GetObject()->Find<platform::GraphPlayer>();
  if (!_animator) {
    platform::Log::Error("ScrollRectAnimatorHelper used without an Animator in game object");
    platform::Object::Destroy(this);
    return;
  }
  _scrollRect = GetObject()->FindInAncestors<platform::ScrollView>();
  if (!_scrollRect) {
    platform::Log::Error("ScrollRectAnimatorHelper used without a ScrollRect in game object or parents");
    platform::Object::Destroy(this);
    return;
  }
  Refresh();
}

void ScrollRectAnimatorHelper::Refresh() {
  platform::ScrollView* scroll = _scrollRect.Get();
  platform::GraphPlayer* animator = _animator.Get();
  // Checked on every refresh; when a part is missing, the parameters are left as last set.
  if (!scroll || !animator) return;
  const platform::UIRect* content = scroll->Content();
  const platform::UIRect* viewport = scroll->Viewport();
  if (!content || !viewport) return;
  const Ends ends =
      Measure(content->Rect().height, viewport->Rect().height, padding, scroll->ScrollFraction());
  animator->SetParameter("IsScrolledToTop", ends.atTop);
  animator->SetParameter("IsScrolledToBottom", ends.atBottom);
}

}  // namespace vantrel
