/*
 * Registers the label's fields under text names and multiplies `color` by `tint` on demand,
 * leaving both stored values as they were.
 */
#include "platform/ui/Label.h"

namespace platform {

ZK_COMPONENT(Label, "Label");

void Label::Describe(TypeBuilder<Label>& t) {
  t.Field("text", &Label::text);
  t.Field("size", &Label::size);
  t.Field("color", &Label::color);
  t.Field("alignment", &Label::alignment);
  t.Field("padding", &Label::padding);
  t.Field("catchesPointer", &Label::catchesPointer);
  t.Field("tint", &Label::tint);
  t.Field("shadowColor", &Label::shadowColor);
  t.Field("shadowOffset", &Label::shadowOffset);
}

// A color alpha of 0.8 under a tint alpha of 0.5 draws at 0.4.
Color Label::DrawColor() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a}; }

}  // namespace platform
