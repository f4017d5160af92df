#pragma once
// The root of a user interface. Every UIRect below a UIRoot object is laid
// out inside the canvas rectangle and drawn by the UI facility.
//
// Screen space ("space": "screen", the default): the canvas covers the
// screen. Its units are reference pixels of `designSize`
// (1920x1080); ScaleFactor() screen pixels make one unit:
//   "scaleMode": "short"   the screen's shorter side / the reference's
//                          shorter side (the default): the short side is
//                          always 1080 units, so text keeps its size against
//                          the hand-held width of a portrait phone and the
//                          height of a landscape screen. A landscape canvas
//                          is 1080 units high and 1440 (4:3) to 2560 (21:9)
//                          or more wide; a portrait one is 1080 units wide
//                          and 1440 (3:4) to 2400 (9:20) or more high.
//   "scaleMode": "height"  screen height / reference height (wider screens
//                          show more at the sides; a portrait screen gets
//                          a narrow canvas)
//   "scaleMode": "min"     the smaller of the width and height ratios (the
//                          whole reference area always fits)
// Elements pick their portrait layout on a screen taller than wide (UIRect).
// The canvas object's own transform is ignored; canvas point (0, 0) is the
// screen's bottom-left corner.
//
// World space ("space": "world"): the canvas rectangle is `worldSize`
// canvas units centred on the canvas object, and canvas units go through
// the object's world transform (scale the object to size the units).
//
// Canvases draw in ascending `sortOrder` (DrawList order), elements of one
// canvas in hierarchy order: later siblings and children on top.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

enum class UISpace : uint8_t { Screen, World };
enum class UIScaleMode : uint8_t { ShortSide, MatchHeight, Shrink };

template <>
struct FieldTraits<UISpace, void> {
  static void Load(const Json& j, UISpace& out, FieldContext& ctx);
  static void Copy(const UISpace& s, UISpace& d, const CloneContext&) { d = s; }
};
template <>
struct FieldTraits<UIScaleMode, void> {
  static void Load(const Json& j, UIScaleMode& out, FieldContext& ctx);
  static void Copy(const UIScaleMode& s, UIScaleMode& d, const CloneContext&) { d = s; }
};

class UIRoot : public Component {
 public:
  static constexpr float DESIGN_WIDTH = 1920;
  static constexpr float DESIGN_HEIGHT = 1080;

  UISpace space = UISpace::Screen;
  Vec2 designSize{DESIGN_WIDTH, DESIGN_HEIGHT};
  UIScaleMode scaleMode = UIScaleMode::ShortSide;
  /// World space: size of the canvas rectangle in canvas units.
  Vec2 worldSize{0, 0};
  /// Draw order of the whole canvas among drawings of its space.
  int sortOrder = 0;

  static void Describe(TypeBuilder<UIRoot>& t);

  /// Screen space: screen pixels per canvas unit. World space: 1.
  float ScaleFactor() const;
  /// Screen pixels per canvas unit of `mode` for a screen of w x h pixels
  /// and a reference resolution (both sides above 0).
  static float ScaleFor(UIScaleMode mode, float w, float h, Vec2 reference);
  /// The canvas rectangle in canvas units (screen space: from (0, 0)).
  Rect RootRect() const;
  /// A canvas point in screen pixels (screen space) or world units (world).
  Vec2 ToOutput(Vec2 canvasPoint) const;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace platform
