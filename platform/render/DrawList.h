#pragma once
// What gets drawn in a frame. Components that draw implement Drawable and
// register while enabled; at frame step 10 the render facility clears the
// draw list, asks every registered Drawable to add its commands, sorts them
// (world space first, by order, then screen space by order; ties keep
// submission order) and hands them to the backend (SDL window or the
// headless software renderer).
//
// World-space coordinates are world units, seen through the main Camera.
// Screen-space coordinates are pixels with the origin at the bottom-left.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

enum class DrawSpace : uint8_t { World, Screen };
enum class TextAlign : uint8_t { Left, Center, Right };

struct DrawCommand {
  enum class Kind : uint8_t { Polygon, PolygonOutline, Circle, CircleOutline, RoundedRect, RoundedRectOutline, Text };
  Kind kind = Kind::Polygon;
  DrawSpace space = DrawSpace::World;
  int order = 0;
  uint32_t sequence = 0;   // submission order, for stable sorting
  Color color;
  float width = 0;         // outline width (same units as the space)
  float radius = 0;        // circle radius or rounded-rect corner radius
  float size = 0;          // text height (world units or pixels)
  TextAlign align = TextAlign::Left;
  Rect rect;               // rounded rect (and its outline)
  Rect clip;               // screen space: what shows of it (pixels); none when its width is 0
  uint32_t first = 0;      // first point in DrawList::Points()
  uint32_t count = 0;      // number of points (polygon: vertices; circle: 1 centre)
  uint32_t textFirst = 0;  // text: its bytes in the list's text (DrawList::TextOf)
  uint32_t textLength = 0;
};

/// Commands of one frame. Reused from frame to frame: once warm, building
/// a frame's list allocates nothing (texts share one buffer).
class DrawList {
 public:
  void Clear();
  /// Screen-space commands added from now on show only inside `pixels`
  /// (origin bottom-left), cut at its edges; ClearClip ends that. World-space
  /// commands are never clipped.
  void SetClip(Rect pixels) { _clip = pixels; }
  void ClearClip() { _clip = {}; }
  /// A filled convex or concave simple polygon (triangulated by the backend).
  void Polygon(std::span<const Vec2> points, Color fill, int order, DrawSpace space = DrawSpace::World);
  /// A closed outline of `width` (same units as the space).
  void PolygonOutline(std::span<const Vec2> points, Color color, float width, int order, DrawSpace space = DrawSpace::World);
  void Circle(Vec2 centre, float radius, Color fill, int order, DrawSpace space = DrawSpace::World);
  void CircleOutline(Vec2 centre, float radius, Color color, float width, int order, DrawSpace space = DrawSpace::World);
  /// An axis-aligned rectangle with rounded corners (radius 0: square).
  void RoundedRect(Rect rect, float cornerRadius, Color fill, int order, DrawSpace space = DrawSpace::Screen);
  /// The outline of a rounded rectangle, `width` wide, centred on its edge.
  void RoundedRectOutline(Rect rect, float cornerRadius, Color color, float width, int order,
                          DrawSpace space = DrawSpace::Screen);
  /// Text whose baseline-left (Left), centre (Center) or right end (Right)
  /// is at `anchor`, vertically centred on it; `size` is the line height.
  void Text(std::string_view text, Vec2 anchor, float size, Color color, TextAlign align, int order,
            DrawSpace space = DrawSpace::World);

  const std::vector<DrawCommand>& Commands() const { return _commands; }
  const std::vector<Vec2>& Points() const { return _points; }
  /// The text of a Text command of this list.
  std::string_view TextOf(const DrawCommand& c) const {
    return std::string_view(_text).substr(std::min<size_t>(c.textFirst, _text.size()), c.textLength);
  }
  /// Sorts as described at the top of this file.
  void Sort();

 private:
  DrawCommand& Push(DrawCommand::Kind kind, DrawSpace space, int order, Color color);
  std::vector<DrawCommand> _commands;
  std::vector<Vec2> _points;
  std::string _text;
  uint32_t _sequence = 0;
  Rect _clip;
};

/// Implemented by components that draw; register in OnEnabled, unregister
/// in OnDisabled.
class Drawable {
 public:
  Drawable() = default;
  Drawable(const Drawable&) {}
  Drawable& operator=(const Drawable&) { return *this; }
  virtual ~Drawable();
  virtual void Draw(DrawList& list) = 0;

 private:
  friend class DrawRegistry;
  static constexpr size_t NOT_REGISTERED = static_cast<size_t>(-1);
  size_t _registrySlot = NOT_REGISTERED;  // index in DrawRegistry's list
};

/// The drawables that draw this frame. Adding a registered drawable again or
/// removing one that is not registered does nothing; a drawable destroyed
/// while registered removes itself.
class DrawRegistry {
 public:
  static void Add(Drawable* d);
  static void Remove(Drawable* d);
  /// Registered drawables, in registration order.
  static const std::vector<Drawable*>& All();
  static size_t Count();
  /// The registered list's length, holes included (for tests: it stays
  /// within twice Count() plus a few, drawn or not).
  static size_t Capacity();
  static constexpr size_t MIN_HOLES_TO_CLOSE = 64;

 private:
  static void CloseHoles();
};

}  // namespace platform
