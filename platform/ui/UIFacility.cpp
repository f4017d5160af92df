/*
 * Flattens the active canvases into a list of drawable elements, then draws that list, hit-tests
 * it and reports its layout. Collect() rebuilds `_nodes` from the object trees on each use, back
 * to front, so Draw walks it forwards and HitNode backwards, and the element seen on top is the
 * one that takes the pointer. AfterInput compares each pointer with its Track from earlier frames
 * to work out enter, exit, press, drag and click. Positions in the nodes are in canvas units and
 * are converted to pixels or world space only at the point of use.
 */
#include "platform/ui/UIFacility.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/ui/Affine2.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UIGroup.h"
#include "platform/ui/UIRect.h"

namespace platform {

// Axis-aligned bounds in canvas units.
struct UIBox {
  float minX, minY, maxX, maxY;
  bool Overlaps(const UIBox& o) const { return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY; }
  // Points on the edge count as inside. Where two clips do not meet, their intersection has a min
  // above its max and contains no point.
  bool Contains(Vec2 p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }
};

// A scroll view's content object and the viewport bounds that clip it.
struct UIClip {
  const Object* content;
  UIBox box;
};

namespace {

std::unique_ptr<Facility> MakeUIFacility(Engine&) { return std::make_unique<UIFacility>(); }

// Takes the extremes of the four transformed corners, so a turned element gets its enclosing box:
// a 100 by 100 square at 45 degrees gives about 141 by 141.
UIBox BoundsOf(const Affine2& m, const Rect& r) {
  const Vec2 c[4] = {m * Vec2{r.x, r.y}, m * Vec2{r.x, r.y + r.height}, m * Vec2{r.x + r.width, r.y + r.height},
                     m * Vec2{r.x + r.width, r.y}};
  UIBox b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const Vec2& p : c) {
    b.minX = std::min(b.minX, p.x); b.minY = std::min(b.minY, p.y);
    b.maxX = std::max(b.maxX, p.x); b.maxY = std::max(b.maxY, p.y);
  }
  return b;
}

enum class Note { Enter, Exit, Down, Up, Click, Drag, Scroll };

}  // namespace

ZK_FACILITY(UIFacility::ORDER, &MakeUIFacility);

// One element with an image, a label or both, as Collect() found it. The pointers are not owned.
struct UIFacility::Node {
  Object* object = nullptr;
  const UIRoot* canvas = nullptr;
  Affine2 toUIRoot;
  Rect local;
  Image* image = nullptr;
  Label* label = nullptr;
  bool clipped = false;
  UIBox clip{};
  float alpha = 1;  // of the groups above it
};

UIFacility::UIFacility() { DrawRegistry::Add(this); }
UIFacility::~UIFacility() { DrawRegistry::Remove(this); }

UIFacility* UIFacility::Current() {
  Engine* e = Engine::Current();
  return e ? e->GetFacility<UIFacility>() : nullptr;
}

void UIFacility::AddUIRoot(UIRoot* canvas) {
  // A canvas added twice would be drawn twice. The order of adding also decides between equal sort
  // orders.
  if (std::find(_canvases.begin(), _canvases.end(), canvas) == _canvases.end()) _canvases.push_back(canvas);
}

void UIFacility::RemoveUIRoot(UIRoot* canvas) {
  _canvases.erase(std::remove(_canvases.begin(), _canvases.end(), canvas), _canvases.end());
}

void UIFacility::Shutdown() {
  _canvases.clear();
  _nodes.clear();
  _tracks.clear();
  DrawRegistry::Remove(this);
}

void UIFacility::Collect() {
  _nodes.clear();
  // Stable by sort order: equal orders keep the order the canvases were enabled in.
  // An insertion sort: there are few canvases, and it needs no buffer (a
  // stable sort would allocate one every frame).
  _sorted.assign(_canvases.begin(), _canvases.end());
  // The strict comparison never swaps equals: orders 2, 0, 2 become 0, 2, 2 with the two 2s still
  // in their first order.
  for (size_t i = 1; i < _sorted.size(); ++i)
    for (size_t k = i; k > 0 && _sorted[k]->sortOrder < _sorted[k - 1]->sortOrder; --k) std::swap(_sorted[k], _sorted[k - 1]);
  for (UIRoot* c : _sorted) {
    if (!c->IsActive()) continue;
    // Clip boxes are in the units of one canvas, so none may carry over to the next.
    _clips.clear();
    const Rect root = c->RootRect();
    for (Object* child : c->GetObject()->Children()) Visit(child, c, Affine2{}, root, nullptr, 1);
  }
}

// Goes depth first with the parent stored before its children, so children draw over it. `parentM`
// and `parentRect` come from the nearest UIRect above; an object without one hands them on
// unchanged. `clip` is null while no scroll view limits the branch.
void UIFacility::Visit(Object* o, const UIRoot* canvas, const Affine2& parentM, const Rect& parentRect, const UIBox* clip,
                       float alpha) {
  if (!o->ActiveFlag() || o->DestroyRequested()) return;
  if (o->Find<UIRoot>()) return;  // a canvas of its own, drawn as its own root
  // Group alphas multiply down the tree: 0.5 inside 0.5 gives 0.25. A disabled group has no
  // effect.
  if (const UIGroup* g = o->Find<UIGroup>(); g && g->Enabled()) alpha *= g->Alpha();
  // Copied: _clips may grow below.
  UIBox inherited{};
  // If a scroll view visited earlier named this object as its content, its viewport box takes over
  // from here down. That box already includes the clip in force at the scroll view.
  for (const auto& pc : _clips) {
    if (pc.content == o) {
      clip = &pc.box;
      break;
    }
  }
  if (clip) {
    inherited = *clip;
    clip = &inherited;
  }
  Affine2 m = parentM;
  Rect rect = parentRect;
  if (const UIRect* r = o->Find<UIRect>()) {
    Vec2 pivotPos;
    r->PlaceIn(parentRect, rect, pivotPos);
    const Vec3 s = o->LocalScale();
    // `rect` stays in the element's own space, and `m` takes it to canvas units with the element's
    // turn and scale about its pivot.
    m = parentM * Affine2::Pose(pivotPos, o->LocalRotation().ZAngle(), {s.x, s.y});
    Node n;
    n.object = o;
    n.canvas = canvas;
    n.toUIRoot = m;
    n.local = rect;
    n.alpha = alpha;
    if (Image* img = o->Find<Image>(); img && img->Enabled()) n.image = img;
    if (Label* lab = o->Find<Label>(); lab && lab->Enabled()) n.label = lab;
    if (clip) {
      n.clipped = true;
      n.clip = *clip;
    }
    // An element without either is never drawn or hit, but it still places, clips and fades its
    // children.
    if (n.image || n.label) _nodes.push_back(n);
    if (const ScrollView* sv = o->Find<ScrollView>(); sv && sv->Enabled()) {
      const UIRect* content = sv->Content();
      const UIRect* viewport = sv->Viewport();
      if (content && viewport) {
        Affine2 vm;
        Rect vr;
        viewport->ComputeInUIRoot(vm, vr);
        UIBox b = BoundsOf(vm, vr);
        if (clip) {
          // Nested scroll views show only the overlap: an outer range of 0 to 100 and an inner one
          // of 50 to 150 leave 50 to 100.
          b = {std::max(b.minX, clip->minX), std::max(b.minY, clip->minY), std::min(b.maxX, clip->maxX),
               std::min(b.maxY, clip->maxY)};
        }
        // Added before the children are visited, because the content looks itself up in `_clips`
        // when its turn comes.
        _clips.push_back({content->GetObject(), b});
      }
    }
  }
  for (Object* child : o->Children()) Visit(child, canvas, m, rect, clip, alpha);
}

// Brings the point into canvas units, tests the clip there, then carries it into the element's own
// space, so turned and scaled elements are tested by their true shape.
bool UIFacility::Hit(const Node& n, Vec2 pixels) const {
  Vec2 p;
  if (n.canvas->space == UISpace::World) {
    const Camera* cam = Camera::Primary();
    if (!cam) return false;
    p = n.canvas->GetObject()->InverseTransformPoint(Vec3(cam->ScreenToWorld(pixels), 0)).XY();
  } else {
    // At a scale factor of 1.5, pixel 300 is canvas unit 200.
    p = pixels / n.canvas->ScaleFactor();
  }
  if (n.clipped && !n.clip.Contains(p)) return false;
  Affine2 inv;
  // An element whose matrix Invert() turns down takes no hits.
  return n.toUIRoot.Invert(inv) && n.local.Contains(inv * p);
}

Object* UIFacility::HitTest(Vec2 pixels) {
  Collect();
  return HitNode(pixels);
}

// Tests only the centre of the rectangle, the midpoint of two opposite corners. A hit on a
// descendant counts as a hit on `o`, hence the walk up the parents.
bool UIFacility::Uncovered(const Object* o) {
  const UIRect* r = o ? o->Find<UIRect>() : nullptr;
  if (!r) return false;
  Vec3 c[4];
  r->GetWorldCorners(c);
  for (const Object* top = HitTest({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2}); top; top = top->Parent())
    if (top == o) return true;
  return false;
}

Object* UIFacility::HitNode(Vec2 pixels) const {
  // Runs from the topmost element down; those that do not catch pointers let the point through to
  // what lies behind. The decrement sits in the condition because i is unsigned.
  for (size_t i = _nodes.size(); i-- > 0;) {
    const Node& n = _nodes[i];
    const bool target = (n.image && n.image->catchesPointer) || (n.label && n.label->catchesPointer);
    if (target && Hit(n, pixels)) return n.object;
  }
  return nullptr;
}

// Adds a track for a pointer not seen before. AfterInput looks the track up again after sending
// notifications, so it does not rely on an old reference outliving a handler.
UIFacility::Track& UIFacility::TrackFor(int pointerId) {
  for (Track& t : _tracks) if (t.pointerId == pointerId) return t;
  Track& t = _tracks.emplace_back();
  t.pointerId = pointerId;
  return t;
}

namespace {

void Send(Engine& engine, Object* o, Note note, const PointerEvent& e, float wheel) {
  // An object switched off while hovered or pressed gets no closing Exit or Up.
  if (!o || !o->IsAlive() || !o->ActiveInTree()) return;
  // By index: a handler may add components.
  for (size_t i = 0; i < o->Components().size(); ++i) {
    Component* c = o->Components()[i].get();
    if (!c->IsActive()) continue;
    engine.Guard(c, "pointer notification", [&] {
      switch (note) {
        case Note::Enter: c->OnPointerEnter(e); break;
        case Note::Exit: c->OnPointerExit(e); break;
        case Note::Down: c->OnPointerDown(e); break;
        case Note::Up: c->OnPointerUp(e); break;
        case Note::Click: c->OnPointerClick(e); break;
        case Note::Drag: c->OnDrag(e); break;
        case Note::Scroll: c->OnScroll(e, wheel); break;
      }
    });
    // A handler may have switched the object off; its remaining components are then left out.
    if (!o->ActiveInTree()) return;
  }
}

// Drags and the wheel also reach the scroll view around the element.
void SendToScrollView(Engine& engine, Object* o, Note note, const PointerEvent& e, float wheel) {
  if (!o || !o->IsAlive()) return;
  ScrollView* sv = o->FindInAncestors<ScrollView>();
  // A scroll view on the element itself already got the event through Send(), and a second call
  // would scroll it twice.
  if (!sv || sv->GetObject() == o || !sv->IsActive()) return;
  engine.Guard(sv, "pointer notification", [&] {
    if (note == Note::Drag) sv->OnDrag(e);
    else sv->OnScroll(e, wheel);
  });
}

}  // namespace

void UIFacility::AfterInput() {
  Engine* engine = Engine::Current();
  const std::vector<Pointer>& pointers = Input::Pointers();
  // With no pointers but tracks left over, the pass still runs so that their elements get an Exit.
  if (!engine || (pointers.empty() && _tracks.empty())) return;
  Collect();
  for (Track& t : _tracks) t.seen = false;
  for (size_t pi = 0; pi < pointers.size(); ++pi) {
    const Pointer p = pointers[pi];
    PointerEvent e;
    e.pointerId = p.id;
    e.position = p.position;
    e.delta = p.delta;
    Ref<Object> hit = HitNode(p.position);
    Track& track = TrackFor(p.id);
    track.seen = true;
    if (hit.Get() != track.hovered.Get()) {
      Ref<Object> old = track.hovered;
      // Stored before the handlers run, so the change of hover is already on record. Exit goes to
      // the old element before Enter goes to the new one.
      track.hovered = hit;
      Send(*engine, old.Get(), Note::Exit, e, 0);
      Send(*engine, hit.Get(), Note::Enter, e, 0);
    }
    if (p.pressedThisFrame) {
      TrackFor(p.id).pressed = hit;
      Send(*engine, hit.Get(), Note::Down, e, 0);
    }
    // Drags follow the element that was pressed, even once the pointer has left it. The frame of
    // the press itself sends none.
    if (p.pressed && !p.pressedThisFrame && (p.delta.x != 0 || p.delta.y != 0)) {
      Ref<Object> pressed = TrackFor(p.id).pressed;
      Send(*engine, pressed.Get(), Note::Drag, e, 0);
      SendToScrollView(*engine, pressed.Get(), Note::Drag, e, 0);
    }
    if (p.releasedThisFrame) {
      Ref<Object> pressed = TrackFor(p.id).pressed;
      // Cleared before Up is sent, so the press is over by the time handlers run.
      TrackFor(p.id).pressed = nullptr;
      Send(*engine, pressed.Get(), Note::Up, e, 0);
      // A click needs press and release on the same element; sliding off first gives Up alone. The
      // null check stops a press and release on empty space from matching.
      if (pressed && pressed.Get() == hit.Get()) Send(*engine, pressed.Get(), Note::Click, e, 0);
    }
    // The wheel is handled once, with the pointer whose id is -1, and goes to the element under it
    // and not to the pressed one.
    if (p.id == -1) {
      const float wheel = Input::MouseWheel();
      if (wheel != 0) {
        Send(*engine, hit.Get(), Note::Scroll, e, wheel);
        SendToScrollView(*engine, hit.Get(), Note::Scroll, e, wheel);
      }
    } else if (!p.pressed && p.releasedThisFrame) {
      // A lifted finger leaves whatever it was over.
      Ref<Object> old = TrackFor(p.id).hovered;
      TrackFor(p.id).hovered = nullptr;
      Send(*engine, old.Get(), Note::Exit, e, 0);
      // Makes the loop below drop the track in this same pass; `hovered` is already empty, so no
      // second Exit follows.
      TrackFor(p.id).seen = false;
    }
  }
  // Pointers that are gone (released touches, a reset) leave their elements.
  for (size_t i = 0; i < _tracks.size();) {
    // The index stays put after an erase, because the next track moves into its place.
    if (_tracks[i].seen) { ++i; continue; }
    // Copied and erased before the handler runs. A pointer that vanished while pressed gives an
    // Exit but no Up or Click.
    Track gone = _tracks[i];
    _tracks.erase(_tracks.begin() + static_cast<std::ptrdiff_t>(i));
    PointerEvent e;
    e.pointerId = gone.pointerId;
    Send(*engine, gone.hovered.Get(), Note::Exit, e, 0);
  }
}

void UIFacility::LaidOut(std::vector<UIElementBox>& out) {
  out.clear();
  Collect();
  for (const Node& n : _nodes) {
    // Results are in screen pixels, so elements on world canvases are left out.
    if (n.canvas->space != UISpace::Screen) continue;
    const UIBox b = BoundsOf(n.toUIRoot, n.local);
    const float s = n.canvas->ScaleFactor();
    UIElementBox e;
    e.object = n.object;
    // A box from 10 to 60 at scale 2 becomes x 20 and width 100.
    e.screen = {b.minX * s, b.minY * s, (b.maxX - b.minX) * s, (b.maxY - b.minY) * s};
    // True only when the element lies wholly outside its clip; `clipped` just says that a clip
    // applies.
    e.clippedAway = n.clipped && !b.Overlaps(n.clip);
    e.clipped = n.clipped;
    if (n.clipped) e.clip = {n.clip.minX * s, n.clip.minY * s, (n.clip.maxX - n.clip.minX) * s, (n.clip.maxY - n.clip.minY) * s};
    e.image = n.image;
    e.label = n.label;
    e.groupAlpha = n.alpha;
    if (n.label) {
      // Subtracting the transformed origin removes the translation and leaves the length of one
      // upward unit, whatever the turn. Size 40 with a length of 1.5 at scale 2 gives 120 pixels.
      const Vec2 up = n.toUIRoot * Vec2{0, 1} - n.toUIRoot * Vec2{0, 0};
      e.textPixels = n.label->size * up.Length() * s;
    }
    out.push_back(e);
  }
}

void UIFacility::Draw(DrawList& list) {
  Collect();
  for (const Node& n : _nodes) {
    const bool world = n.canvas->space == UISpace::World;
    const DrawSpace space = world ? DrawSpace::World : DrawSpace::Screen;
    const int order = n.canvas->sortOrder;
    const Rect& r = n.local;
    if (n.clipped && !BoundsOf(n.toUIRoot, r).Overlaps(n.clip)) continue;
    // A scroll view's content shows only inside its viewport, cut at its edges.
    if (n.clipped && !world) {
      const float s = n.canvas->ScaleFactor();
      list.SetClip({n.clip.minX * s, n.clip.minY * s, (n.clip.maxX - n.clip.minX) * s, (n.clip.maxY - n.clip.minY) * s});
    }
    if (n.image) {
      Color color = n.image->DrawColor();
      color.a *= n.alpha;
      if (color.a > 0 && r.width > 0 && r.height > 0) {
        Vec2 c[4] = {n.toUIRoot * Vec2{r.x, r.y}, n.toUIRoot * Vec2{r.x, r.y + r.height},
                     n.toUIRoot * Vec2{r.x + r.width, r.y + r.height}, n.toUIRoot * Vec2{r.x + r.width, r.y}};
        for (Vec2& p : c) p = n.canvas->ToOutput(p);
        // Corners run bottom left, top left, top right, bottom right. Only an upright, unmirrored
        // rectangle passes and can be drawn as a rounded one; others are drawn as a polygon from
        // their corners.
        const bool axisAligned = std::fabs(c[0].x - c[1].x) < 1e-3f && std::fabs(c[0].y - c[3].y) < 1e-3f &&
                                 c[2].x > c[0].x && c[2].y > c[0].y;
        if (axisAligned) {
          // Output size of one local unit: a height of 50 drawn 100 high gives 2, so a
          // cornerRadius of 8 becomes 16. The height was checked above, so this never divides by
          // zero.
          const float perUnit = (c[1].y - c[0].y) / r.height;
          const Rect outer{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
          const float radius = n.image->cornerRadius * perUnit;
          list.RoundedRect(outer, radius, color, order, space);
          // At most half the shorter side: on a 40 by 20 image the ring stops at 10, where it
          // fills the whole image.
          const float ring = std::min(n.image->outlineWidth * perUnit, std::min(outer.width, outer.height) / 2);
          Color outline = n.image->OutlineDrawColor();
          outline.a *= n.alpha;
          if (ring > 0 && outline.a > 0) {
            // Inside the edge: the ring's outer side is the image's.
            const float h = ring / 2;
            // For a ring of 4 on a 100 wide image the path starts 2 in and is 96 wide, so a line
            // centred on it ends at the image's edge. The radius shrinks by the same 2, but not
            // below zero.
            list.RoundedRectOutline({outer.x + h, outer.y + h, outer.width - ring, outer.height - ring},
                                    std::max(0.0f, radius - h), outline, ring, order, space);
          }
        } else {
          list.Polygon(c, color, order, space);
        }
      }
    }
    if (n.label && !n.label->text.empty()) {
      Color color = n.label->DrawColor();
      color.a *= n.alpha;
      if (color.a > 0) {
        const float y = r.y + r.height / 2;
        // Padding moves only left- and right-aligned text; centred text ignores it.
        const float x = n.label->alignment == TextAlign::Left    ? r.x + n.label->padding
                        : n.label->alignment == TextAlign::Right ? r.x + r.width - n.label->padding
                                                                 : r.x + r.width / 2;
        const Vec2 anchor = n.canvas->ToOutput(n.toUIRoot * Vec2{x, y});
        const Vec2 up = n.canvas->ToOutput(n.toUIRoot * Vec2{x, y + 1});
        // Measured after the whole transform, so the text size follows the element's scale and the
        // canvas at once.
        const float perUnit = (up - anchor).Length();
        Color shadow = n.label->ShadowDrawColor();
        shadow.a *= n.alpha;
        if (shadow.a > 0) {
          // The offset is added before the transform, so the shadow turns and scales with its
          // label. It is drawn first and lies behind the text.
          const Vec2 at = n.canvas->ToOutput(n.toUIRoot * (Vec2{x, y} + n.label->shadowOffset));
          list.Text(n.label->text, at, n.label->size * perUnit, shadow, n.label->alignment, order, space);
        }
        list.Text(n.label->text, anchor, n.label->size * perUnit, color, n.label->alignment, order, space);
      }
    }
    // Otherwise this clip would also cut the elements drawn after it.
    if (n.clipped) list.ClearClip();
  }
}

}  // namespace platform
