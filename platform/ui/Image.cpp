/*
 * Registers the image's fields under text names and works out its fill and outline colours on each
 * call, so the tint and state can change without touching the stored colours.
 */
#include "platform/ui/Image.h"

namespace platform {

ZK_COMPONENT(Image, "Image");

void Image::Describe(TypeBuilder<Image>& t) {
  t.Field("color", &Image::color);
  t.Field("cornerRadius", &Image::cornerRadius);
  t.Field("outlineColor", &Image::outlineColor);
  t.Field("outlineWidth", &Image::outlineWidth);
  t.Field("catchesPointer", &Image::catchesPointer);
  t.Field("tint", &Image::tint);
}

Color Image::DrawColor() const {
  // With a red of 0.8, a tint of 0.5 and a state colour of 0.5, the drawn red is 0.2.
  return {color.r * tint.r * _stateColor.r, color.g * tint.g * _stateColor.g, color.b * tint.b * _stateColor.b,
          color.a * tint.a * _stateColor.a};
}

Color Image::OutlineDrawColor() const {
  return {outlineColor.r * tint.r * _stateColor.r, outlineColor.g * tint.g * _stateColor.g,
          outlineColor.b * tint.b * _stateColor.b, outlineColor.a * tint.a * _stateColor.a};
}

}  // namespace platform
