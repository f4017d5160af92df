#pragma once
// The headless renderer's pixels: an RGB frame (one 32-bit word a pixel,
// top row first) that coloured triangles and tinted text pictures are
// blended onto.
//
// Triangles cover the pixels whose centres lie inside them; a centre on an
// edge belongs to the triangle on its right (or below, for a horizontal
// edge), so triangles that share an edge never paint a pixel twice and a
// triangle without area paints nothing. Colours are interpolated across
// each triangle and blended "source over" with exact 8-bit rounding.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/Picture.h"
#include "platform/render/ShapeMesh.h"

namespace platform {

class SoftwareRasterizer {
 public:
  /// Sizes the frame (its content is undefined until Clear).
  void Resize(int width, int height);
  int Width() const { return _width; }
  int Height() const { return _height; }

  void Clear(Rgba8 colour);
  /// Blends the triangles `indices` picks from `vertices` (pixels).
  void FillTriangles(std::span<const ShapeMesh::Vertex> vertices, std::span<const uint32_t> indices);
  /// Blends a batch of shapes; the insides of convex fills are filled as
  /// one polygon each, which covers exactly the pixels of their fans.
  void FillBatch(const ShapeMesh& mesh, const ShapeMesh::Batch& batch);

  /// A picture whose alpha is coverage (ARGB8888 words, `pitch` bytes a
  /// row), drawn in `tint` over the rectangle `dst` (pixels, top-left
  /// origin) with nearest sampling, inside the clip [x0, x1) x [y0, y1).
  struct Clip {
    int x0, y0, x1, y1;
  };
  void DrawCoverage(const uint32_t* pixels, int width, int height, int pitch, Rect dst, Rgba8 tint, Clip clip);

  /// The frame as tightly packed RGB rows, top row first.
  void ReadPixels(Picture& out) const;

 private:
  struct Shade;
  void FillTriangle(const ShapeMesh::Vertex* a, const ShapeMesh::Vertex* b, const ShapeMesh::Vertex* c);
  /// The two triangles of a convex quad at once; false (nothing drawn) when
  /// they do not make one.
  bool FillQuad(const ShapeMesh::Vertex* p0, const ShapeMesh::Vertex* p1, const ShapeMesh::Vertex* p2,
                const ShapeMesh::Vertex* p3);
  /// The inside of a fill in one walk; false (nothing drawn) unless `ring`
  /// is one colour, convex and simple.
  bool FillFan(std::span<const ShapeMesh::Vertex> ring);
  template <class At>
  static bool Convex(size_t n, At at, size_t& top, double& area);
  template <class At, class Span>
  void ScanConvex(size_t n, At at, size_t top, double area, Span span);

  std::vector<uint32_t> _pixels;  // r | g << 8 | b << 16 | 0xff << 24
  int _width = 0, _height = 0;
};

}  // namespace platform
