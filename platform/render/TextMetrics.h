#pragma once
// Sizes of text as the renderers draw it (DejaVu Sans through the font
// library), for layout: labels that shrink or wrap to fit their rectangle,
// and tests that check a label's text fits.

#include <string_view>

namespace platform {

class TextMetrics {
 public:
  /// Width in pixels of one line of `text` drawn with a line height of
  /// `pixelHeight` pixels, as the renderers draw it (heights are rounded to
  /// whole pixels, taller than the largest native height scaled up).
  /// Negative when no font is available.
  static float Width(std::string_view text, float pixelHeight);
};

}  // namespace platform
