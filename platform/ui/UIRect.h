#pragma once
// A layout rectangle of the UI kit. Its parent rectangle is the nearest
// ancestor's UIRect, or the UIRoot rectangle for a top element.
//
//   anchor box  = parent rect scaled by anchorFrom .. anchorTo (fractions:
//                 0 left or bottom, 1 right or top)
//   size        = anchor box size + sizeExtra
//   pivot point = anchor box point at `pivot` + anchorOffset
//
// Rect() is the rectangle in the element's own units, relative to its pivot.
// The object's local z rotation and x, y scale turn and scale the element
// about its pivot (animations use them); its local position is not used:
// move an element with anchorOffset (a clip's "position" curve does).
//
// `portrait` holds the values that replace these on a screen taller than
// wide; members it leaves out keep the element's own values (so an
// animation that moves an element still moves it in portrait unless the
// portrait layout names the position):
//   "portrait": { "anchorFrom": [0, 1], "anchorTo": [1, 1], "sizeExtra": [-80, 60] }
//
// Everything is computed from the current fields on demand, so a change is
// seen at once, with no layout step to wait for.

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

template <>
struct FieldTraits<std::optional<Vec2>> {
  static void Load(const Json& j, std::optional<Vec2>& out, FieldContext& ctx) {
    Vec2 v;
    FieldTraits<Vec2>::Load(j, v, ctx);
    out = v;
  }
  static void Copy(const std::optional<Vec2>& s, std::optional<Vec2>& d, const CloneContext&) { d = s; }
};

/// The layout values of a UIRect that differ on a portrait screen.
struct UIRectPortrait {
  std::optional<Vec2> anchorFrom, anchorTo, pivot, sizeExtra, anchorOffset;
  template <class V>
  void Visit(V& v) {
    v("anchorFrom", anchorFrom);
    v("anchorTo", anchorTo);
    v("pivot", pivot);
    v("sizeExtra", sizeExtra);
    v("anchorOffset", anchorOffset);
  }
};

class UIRoot;
struct Affine2;

class UIRect : public Component {
 public:
  Vec2 anchorFrom{0.5f, 0.5f};
  Vec2 anchorTo{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeExtra{100, 100};
  Vec2 anchorOffset{0, 0};
  UIRectPortrait portrait;

  static void Describe(TypeBuilder<UIRect>& t);

  /// Whether elements take their portrait layout: the screen is taller than wide.
  static bool PortraitScreen();

  void SetAnchors(Vec2 min, Vec2 max) { anchorFrom = min; anchorTo = max; }
  /// The rectangle in local units, relative to the pivot.
  platform::Rect Rect() const;
  /// The four corners, bottom-left, top-left, top-right, bottom-right: screen
  /// pixels (origin bottom-left) under a screen-space canvas, world units
  /// under a world-space one. Without a canvas, as under a default
  /// screen-space canvas.
  void GetWorldCorners(Vec3 out[4]) const;
  /// Whether a screen point (pixels) lies inside the element (screen-space
  /// canvases; rotation and scale included).
  bool ContainsScreenPoint(Vec2 pixels) const;
  /// The canvas this element belongs to, or nullptr.
  UIRoot* GetUIRoot() const;

  /// Local-to-canvas transform and local rectangle (used by the UI facility).
  void ComputeInUIRoot(Affine2& toUIRoot, platform::Rect& local) const;
  /// Local rectangle and pivot offset inside a parent rectangle.
  void PlaceIn(const platform::Rect& parent, platform::Rect& local, Vec2& pivotInParent) const;
};

}  // namespace platform
