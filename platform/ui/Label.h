#pragma once
// A line of text inside its UIRect, vertically centred, aligned to the left
// edge, the centre or the right edge ("alignment": "left", "center",
// "right"). `size` is the line height in canvas units, so text scales with
// the canvas; under a world-space canvas the label is text in the world.
// Drawn colour = color x tint (animation). Labels do not catch pointers
// unless `catchesPointer` is set, so a label on a button leaves the click
// to the button.

#include <string>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/DrawList.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/Tintable.h"

namespace platform {

class Label : public Component, public Tintable {
 public:
  std::string text;
  /// Line height in canvas units.
  float size = 48;
  Color color{1, 1, 1, 1};
  TextAlign alignment = TextAlign::Center;
  /// UIRoot units between a left- or right-aligned text and its rectangle's edge.
  float padding = 0;
  bool catchesPointer = false;
  Color tint{1, 1, 1, 1};
  /// A drop shadow drawn behind the text (none while its alpha is 0), keeping
  /// HUD numbers readable over bright bursts.
  Color shadowColor{0, 0, 0, 0};
  /// Shadow offset in canvas units (x right, y up).
  Vec2 shadowOffset{3, -3};

  static void Describe(TypeBuilder<Label>& t);

  const std::string& Text() const { return text; }
  void SetText(std::string value) { text = std::move(value); }

  Color GetTint() const override { return tint; }
  void SetTint(Color c) override { tint = c; }
  Color DrawColor() const;
  /// Shadow colour with the label's tint alpha applied.
  Color ShadowDrawColor() const { return {shadowColor.r, shadowColor.g, shadowColor.b, shadowColor.a * tint.a * color.a}; }
};

}  // namespace platform
