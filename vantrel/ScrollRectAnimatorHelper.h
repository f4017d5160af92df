#pragma once
// Tells its object's animation whether the scroll view (on the object or its
// nearest ancestor) is scrolled to the top or to the bottom, through the
// booleans "IsScrolledToTop" and "IsScrolledToBottom", every frame. Within
// `padding` of an end counts as at that end; content that fits is at both.
// Without an GraphPlayer or a ScrollView it logs an error and removes itself.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
class GraphPlayer;
class ScrollView;
}  // namespace platform

namespace vantrel {

class ScrollRectAnimatorHelper : public platform::Component {
 public:
  /// Distance from an end, in the content's height units, that still counts
  /// as being at that end.
  float padding = 0;

  struct Ends {
    bool atTop;
    bool atBottom;
  };
  /// The ends reached by content `contentHeight` high in a viewport
  /// `viewportHeight` high at normalized position `position` (0 bottom, 1 top).
  static Ends Measure(float contentHeight, float viewportHeight, float padding, float position);

  static void Describe(platform::TypeBuilder<ScrollRectAnimatorHelper>& t);

 protected:
  void OnEnabled() override;
  void OnFrameUpdate() override { Refresh(); }

 private:
  void Refresh();

  platform::Ref<platform::ScrollView> _scrollRect;
  platform::Ref<platform::GraphPlayer> _animator;
};

}  // namespace vantrel
