#pragma once
// Turns a sorted DrawList into what every backend paints: coloured
// triangles in pixels (origin top-left, y down) with anti-aliased edges, cut
// into batches. Consecutive shapes share one batch whatever their layer;
// each text is a batch of its own (it is drawn from its own picture), so a
// frame costs one draw call per run of shapes between texts. The window and
// the software renderer paint the same mesh, so they show the same picture.
//
// Shapes entirely off the target are left out. A screen-space command with
// a clip rectangle is cut at it (its triangles clipped, its text scissored),
// on every backend alike. Buffers are kept from frame
// to frame: once warm, building a mesh does not allocate.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/DrawList.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Triangulator.h"

namespace platform {

/// An 8-bit colour, not premultiplied.
struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Rgba8&) const = default;
};

Rgba8 ToRgba8(Color c);

/// Where a text command lands on the target, before its picture is known.
struct TextPlacement {
  int pixelHeight = 0;  // line height the text is rendered at
  float scale = 1;      // from the rendered picture to the target
  Vec2 anchor;          // pixels
  TextAlign align = TextAlign::Left;
  bool clipped = false;
  int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;  // pixels, x1/y1 exclusive

  /// The rectangle (pixels, top-left origin) a rendered picture of
  /// `width` x `height` pixels covers.
  Rect Quad(int width, int height) const;
};

class ShapeMesh {
 public:
  /// Largest miter of a polygon outline, in half widths.
  static constexpr float MITER_LIMIT = 3.0f;
  /// Largest distance, in pixels, between a curve and its polygon.
  static constexpr float CURVE_TOLERANCE = 0.25f;
  /// Width in pixels over which shape edges fade out (anti-aliasing).
  static constexpr float AA_FRINGE = 1.0f;
  /// Largest line height text is rendered at; taller text is scaled up.
  static constexpr int MAX_TEXT_PIXELS = 256;

  struct Vertex {
    float x = 0, y = 0;
    Rgba8 color;
  };
  /// The inside of a convex fill: one colour, triangulated as a fan over
  /// `vertexCount` vertices from `firstVertex`, whose triangles are the
  /// indices [firstIndex, firstIndex + indexCount). A rasteriser may fill
  /// the polygon in one pass instead; it covers the same pixels.
  struct Fan {
    uint32_t firstIndex = 0, indexCount = 0;
    uint32_t firstVertex = 0, vertexCount = 0;
  };
  /// Shapes (a range of indices, with the fans among them) or one text command.
  struct Batch {
    uint32_t firstIndex = 0, indexCount = 0;
    uint32_t firstFan = 0, fanCount = 0;
    const DrawCommand* text = nullptr;
  };

  /// Builds the mesh of `list` (sorted) on a target of `width` x `height`.
  void Build(const DrawList& list, const RenderView& view, int width, int height);

  const std::vector<Vertex>& Vertices() const { return _vertices; }
  const std::vector<uint32_t>& Indices() const { return _indices; }
  const std::vector<Batch>& Batches() const { return _batches; }
  const std::vector<Fan>& Fans() const { return _fans; }
  /// Where a text command of the last built list goes; false when it is
  /// too small to show.
  bool PlaceText(const DrawCommand& cmd, TextPlacement& out) const;
  /// The text of a text batch of the last built list.
  std::string_view TextOf(const DrawCommand& cmd) const { return _list ? _list->TextOf(cmd) : std::string_view{}; }

  /// Segments of a circle of that radius (or a part of one) within the
  /// curve tolerance.
  static int CurveSegments(float radiusPixels, float arcFraction);

 private:
  Vec2 ToPixels(Vec2 p, DrawSpace space) const;
  float ToPixelLength(float length, DrawSpace space) const;
  uint32_t AddVertex(Vec2 p, Rgba8 c);
  bool ScratchOffTarget(float margin) const;
  void DropRepeatedPoints();
  void ComputeOffsets();
  void FillPath(Rgba8 c);
  void StrokePath(Rgba8 c, float halfWidth, bool closed);
  void EmitFill(Rgba8 c, float inward, bool convex);
  void EmitStroke(Rgba8 c, float halfWidth, bool closed);
  /// Unit directions around a circle of `segments` (quarters 4) or around
  /// the four quarter arcs of a rounded rectangle (quarters 1), made once.
  const std::vector<Vec2>& Directions(int segments, int quarters);
  /// The outline of a circle in _scratch; true when its offsets are in
  /// _offsets too (a regular polygon), false when it needs the general path.
  bool CirclePath(Vec2 centre, float radius);
  void AddPolygon(const DrawCommand& cmd);
  void AddOutline(const DrawCommand& cmd);
  void AddCircle(const DrawCommand& cmd, bool ring);
  void AddRoundedRect(const DrawCommand& cmd, bool ring);
  /// Cuts the triangles from `firstIndex` on (one command's) at a clip
  /// rectangle (pixels, top-left origin), colours interpolated along the cut.
  void ClipFrom(uint32_t firstIndex, uint32_t firstFan, const Rect& clip);
  void EndShapes();
  bool CoversFringe(const DrawCommand& fill, const DrawCommand& outline) const;

  Triangulator _triangulator;
  std::vector<Vertex> _vertices;
  std::vector<uint32_t> _indices;
  std::vector<Batch> _batches;
  std::vector<Fan> _fans;
  std::vector<Vec2> _scratch;  // the path being built, in pixels
  std::vector<Vec2> _offsets;  // its unit offsets (ComputeOffsets)
  std::vector<int> _triangles; // triangulator output
  std::vector<Vertex> _cut;     // scratch: clipped triangles
  std::vector<Vertex> _polygon, _next;  // scratch: one triangle being clipped
  std::vector<Vec2> _circleDirections[257];  // by segments (CurveSegments: at most 256)
  std::vector<Vec2> _arcDirections[65];      // by segments of a quarter arc
  uint32_t _batchStart = 0;    // first index of the open shape batch
  uint32_t _batchFans = 0;     // first fan of the open shape batch
  bool _fringe = true;         // whether the fill being built gets its fringe

  // The frame being built.
  const DrawList* _list = nullptr;
  const std::vector<Vec2>* _points = nullptr;
  RenderView _view;
  float _cos = 1, _sin = 0;
  float _width = 0, _height = 0;
};

}  // namespace platform
