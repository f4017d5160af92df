#pragma once
// The UI kit's facility. At frame step 4 it routes the pointers of
// Input::Pointers() to the top-most element under each one; at step 10 it
// draws every canvas through the draw list.
//
// Routing, per pointer (touches 0, 1, ...; the mouse -1):
//   - the element under it is the last drawn (later siblings and children
//     on top) active element whose Image or Label catches the pointer (`catchesPointer`) and
//     contains the point;
//   - enter and exit when that element changes (a touch that lifts exits);
//   - down to the element under it when it is pressed; up, when released,
//     to the element that received the down of the same pointer id (wherever
//     the pointer is), then click when it is released over that element;
//   - drag to the pressed element while it moves, the wheel to the element
//     under the mouse; both also reach the nearest enclosing ScrollView.
// Each notification goes to every component of the element's object, in
// component order. Notifications of one pointer come in the order enter,
// down, drag, up, click, exit.

#include <cstddef>
#include <vector>

#include "platform/core/Facility.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/DrawList.h"

namespace platform {

class UIRoot;
class Object;
struct Affine2;
struct UIBox;
struct UIClip;

class Image;
class Label;

/// One laid-out element of a screen-space canvas, as the next Draw draws it.
struct UIElementBox {
  Object* object = nullptr;
  Rect screen;               // axis-aligned bounds in screen pixels (origin bottom-left)
  bool clippedAway = false;  // wholly outside the viewport of its scroll view
  bool clipped = false;      // inside a scroll view: only `clip` of it shows
  Rect clip;                 // that viewport, screen pixels
  const Image* image = nullptr;
  const Label* label = nullptr;
  float textPixels = 0;      // a label's line height in screen pixels
  float groupAlpha = 1;      // what the UIGroups above it multiply its alpha by
};

class UIFacility : public Facility, public Drawable {
 public:
  static constexpr int ORDER = 300;

  UIFacility();
  ~UIFacility() override;

  /// The running engine's facility, or nullptr.
  static UIFacility* Current();

  void AddUIRoot(UIRoot* canvas);
  void RemoveUIRoot(UIRoot* canvas);

  /// The object of the top-most element that catches the pointer at a screen point, or nullptr.
  Object* HitTest(Vec2 pixels);
  /// Whether the top-most target at the centre of `o`'s rectangle is `o` or
  /// one of its children: nothing (a panel, an overlay) covers it there.
  bool Uncovered(const Object* o);
  /// The drawn elements (with an Image or a Label) of every enabled
  /// screen-space canvas, in draw order: for layout checks and tools.
  void LaidOut(std::vector<UIElementBox>& out);

  void AfterInput() override;
  void Draw(DrawList& list) override;
  void Shutdown() override;

 private:
  struct Node;
  struct Track {
    int pointerId = 0;
    Ref<Object> hovered;
    Ref<Object> pressed;
    bool seen = false;
  };
  void Collect();
  void Visit(Object* o, const UIRoot* canvas, const Affine2& parentM, const Rect& parentRect, const UIBox* clip,
             float alpha);
  bool Hit(const Node& n, Vec2 pixels) const;
  Object* HitNode(Vec2 pixels) const;
  Track& TrackFor(int pointerId);

  std::vector<UIRoot*> _canvases;
  std::vector<UIRoot*> _sorted;  // scratch: canvases by sort order
  std::vector<Node> _nodes;      // scratch: elements of all canvases in draw order
  std::vector<UIClip> _clips;      // scratch: scroll view contents and their viewports
  std::vector<Track> _tracks;
};

}  // namespace platform
