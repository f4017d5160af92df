#pragma once
// Fades a whole branch of a user interface as one: the alpha of its tint
// multiplies the drawn alpha of every Image and Label on its object and
// below it (nested groups multiply). An animation's "alpha" curve on the
// group's object drives it, so a card, its backdrop and everything on them
// fade in together instead of each at its own pace.
//
//   { "type": "UIGroup" }

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Tintable.h"

namespace platform {

class UIGroup : public Component, public Tintable {
 public:
  Color tint{1, 1, 1, 1};

  static void Describe(TypeBuilder<UIGroup>& t);

  Color GetTint() const override { return tint; }
  void SetTint(Color c) override { tint = c; }
  /// The alpha the group gives what lies below it, in [0, 1].
  float Alpha() const { return Clamp(tint.a, 0, 1); }
};

}  // namespace platform
