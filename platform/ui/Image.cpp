/*
 * Registers the Image component and multiplies its three colours into the one drawn: alphas of 1,
 * 0.5 (tint) and 0.5 (state) give 0.25.
 */
#include "platform/ui/Image.h"

namespace platform {

ZK_COMPONENT(Image, "Image");

void Image::Describe(TypeBuilder<Image>& t) {
  t.Field("color", &Image::color);
  t.Field("cornerRadius", &Image::cornerRadius);
  t.Field("raycastTarget", &Image::raycastTarget);
  t.Field("tint", &Image::tint);
}

Color Image::DrawColor() const {
  return {color.r * tint.r * _stateColor.r, color.g * tint.g * _stateColor.g, color.b * tint.b * _stateColor.b,
          color.a * tint.a * _stateColor.a};
}

}  // namespace platform
