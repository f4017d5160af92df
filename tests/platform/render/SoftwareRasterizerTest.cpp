// The headless rasterizer: which pixels a triangle covers, how it blends,
// and that walking whole polygons and quads paints what their triangles do.

#include "platform/backends/software/SoftwareRasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/ShapeMesh.h"

using platform::Color;
using platform::DrawList;
using platform::DrawSpace;
using platform::Picture;
using platform::Rect;
using platform::RenderView;
using platform::Rgba8;
using platform::ShapeMesh;
using platform::SoftwareRasterizer;
using platform::Vec2;
using Vertex = ShapeMesh::Vertex;

namespace {

int Red(const Picture& p, int x, int yFromTop) { return p.rgb[(static_cast<size_t>(yFromTop) * p.width + x) * 3]; }

Picture Read(const SoftwareRasterizer& r) {
  Picture p;
  r.ReadPixels(p);
  return p;
}

// Triangles that tile a rectangle, every pixel centre on some shared edge
// or corner included: each covered pixel is blended exactly once.
TEST(SoftwareRasterizer, TrianglesSharingEdgesCoverEachPixelOnce) {
  // The rectangle [2.5, 29.5] x [1.5, 20.5] split at points on pixel
  // centres, off them, and on pixel boundaries.
  const std::vector<std::vector<Vec2>> inner = {
      {{10.5f, 8.5f}, {20.5f, 14.5f}},
      {{9.37f, 7.11f}, {17.0f, 12.0f}, {23.25f, 5.75f}},
      {{16.0f, 12.0f}},
  };
  for (const auto& points : inner) {
    SCOPED_TRACE(::testing::Message() << points.size() << " inner points");
    const Rgba8 c{255, 255, 255, 128};
    std::vector<Vertex> v = {{2.5f, 1.5f, c}, {29.5f, 1.5f, c}, {29.5f, 20.5f, c}, {2.5f, 20.5f, c}};
    for (Vec2 p : points) v.push_back({p.x, p.y, c});
    // A fan from every inner point to the corners and between inner points:
    // build a triangulation by splitting triangles that contain a point.
    std::vector<uint32_t> idx = {0, 1, 2, 0, 2, 3};
    for (uint32_t k = 4; k < v.size(); ++k) {
      for (size_t t = 0; t < idx.size(); t += 3) {
        auto inside = [&](uint32_t a, uint32_t b) {
          return (v[b].x - v[a].x) * (v[k].y - v[a].y) - (v[b].y - v[a].y) * (v[k].x - v[a].x);
        };
        float s0 = inside(idx[t], idx[t + 1]), s1 = inside(idx[t + 1], idx[t + 2]), s2 = inside(idx[t + 2], idx[t]);
        if ((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0)) {
          uint32_t a = idx[t], b = idx[t + 1], c2 = idx[t + 2];
          idx[t + 2] = k;
          idx.insert(idx.end(), {b, c2, k, c2, a, k});
          break;
        }
      }
    }
    SoftwareRasterizer r;
    r.Resize(32, 24);
    r.Clear({0, 0, 0, 255});
    r.FillTriangles(v, idx);
    Picture p = Read(r);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool inside = x >= 2 && x < 29 && y >= 1 && y < 20;  // centres in [2.5, 29.5) x [1.5, 20.5)
        ASSERT_EQ(Red(p, x, y), inside ? 128 : 0) << "pixel " << x << ", " << y;
      }
  }
}

TEST(SoftwareRasterizer, TrianglesWithoutAreaOrOffTheFrameDrawNothing) {
  const Rgba8 c{255, 0, 0, 255};
  const std::vector<Vertex> v = {{1, 1, c},     {10, 10, c},   {5.5f, 5.5f, c},  // on one line
                                 {4, 4, c},     {4, 4, c},     {12, 3, c},       // a repeated point
                                 {-9, -9, c},   {-1, -8, c},   {-5, -1, c},      // off the frame
                                 {NAN, 1, c},   {3, NAN, c},   {8, 8, c}};
  SoftwareRasterizer r;
  r.Resize(16, 16);
  r.Clear({0, 0, 0, 255});
  r.FillTriangles(v, std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 99});
  Picture p = Read(r);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(Red(p, x, y), 0) << x << ", " << y;
}

// Every channel, through a triangle and through a whole convex fill (the
// two ways one colour is blended over runs of pixels).
TEST(SoftwareRasterizer, BlendingRoundsExactly) {
  SoftwareRasterizer r;
  r.Resize(2, 2);
  auto u8 = [](int v) { return static_cast<uint8_t>(v); };
  const Vec2 square[] = {{-8, -8}, {10, -8}, {10, 10}, {-8, 10}};
  ShapeMesh mesh;
  for (int dst : {0, 1, 77, 128, 254, 255}) {
    for (int src : {0, 255, 200}) {
      for (int a = 0; a < 256; ++a) {
        const int d[3] = {dst, 255 - dst, dst / 3 + 40}, s[3] = {src, 255 - src, 90};
        const Rgba8 c{u8(s[0]), u8(s[1]), u8(s[2]), u8(a)};
        DrawList list;
        list.Polygon(square, Color{s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, a / 255.0f}, 0, DrawSpace::Screen);
        mesh.Build(list, RenderView{}, 2, 2);
        for (bool fill : {false, true}) {
          r.Clear({u8(d[0]), u8(d[1]), u8(d[2]), 255});
          if (fill) {
            for (const ShapeMesh::Batch& b : mesh.Batches()) r.FillBatch(mesh, b);
          } else {
            const std::vector<Vertex> v = {{-1, -1, c}, {5, -1, c}, {-1, 5, c}};
            r.FillTriangles(v, std::vector<uint32_t>{0, 1, 2});
          }
          const Picture p = Read(r);
          for (int k = 0; k < 3; ++k) {
            const int want = static_cast<int>(std::lround((s[k] * a + d[k] * (255 - a)) / 255.0));
            ASSERT_EQ(p.rgb[k], want) << (fill ? "fill" : "triangle") << " channel " << k << " dst " << d[k]
                                      << " src " << s[k] << " alpha " << a;
          }
        }
      }
    }
  }
}

// The mesh of real shapes painted through its batches (whole convex fills,
// paired edge quads) and triangle by triangle gives the same pixels.
TEST(SoftwareRasterizer, PolygonAndQuadWalksPaintWhatTheirTrianglesDo) {
  const int W = 160, H = 120;
  DrawList list;
  list.Circle({40.3f, 60.7f}, 27.2f, Color{0.9f, 0.4f, 0.2f, 1}, 0, DrawSpace::Screen);
  list.CircleOutline({40.3f, 60.7f}, 27.2f, Color{1, 1, 1, 0.6f}, 2.3f, 1, DrawSpace::Screen);
  list.RoundedRect(Rect{85.5f, 20.25f, 60, 60}, 30, Color{0.3f, 0.8f, 1, 0.35f}, 2);
  const Vec2 star[] = {{110, 115}, {118, 92}, {150, 90}, {124, 78}, {132, 50}, {110, 68}, {88, 50}, {96, 78}, {70, 90}, {102, 92}};
  list.Polygon(star, Color{0.2f, 1, 0.3f, 0.8f}, 3, DrawSpace::Screen);
  list.PolygonOutline(star, Color{0, 0, 0, 1}, 1.4f, 4, DrawSpace::Screen);
  const Vec2 box[] = {{5.2f, 5.7f}, {70.9f, 12.1f}, {66.4f, 40.3f}, {3.3f, 30.8f}};
  list.Polygon(box, Color{1, 1, 0, 0.5f}, 5, DrawSpace::Screen);
  list.Sort();
  ShapeMesh mesh;
  mesh.Build(list, RenderView{}, W, H);
  ASSERT_FALSE(mesh.Fans().empty());

  SoftwareRasterizer walked, oneByOne;
  for (SoftwareRasterizer* r : {&walked, &oneByOne}) {
    r->Resize(W, H);
    r->Clear({20, 30, 40, 255});
  }
  for (const ShapeMesh::Batch& b : mesh.Batches()) walked.FillBatch(mesh, b);
  const auto& idx = mesh.Indices();
  for (size_t i = 0; i + 2 < idx.size(); i += 3)
    oneByOne.FillTriangles(mesh.Vertices(), std::span(idx).subspan(i, 3));
  Picture a = Read(walked), b = Read(oneByOne);
  int differ = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) differ += a.rgb[i] != b.rgb[i];
  EXPECT_EQ(differ, 0);
}

// Quads given as two triangles, as the mesh gives them, painted in one walk
// and triangle by triangle: same pixels whatever the two triangles' colours
// (one colour, one colour at two alphas, fading, two colours).
TEST(SoftwareRasterizer, QuadWalksPaintWhatTheirTrianglesDo) {
  const Rgba8 grey{90, 100, 110, 255}, faint{90, 100, 110, 100}, half{90, 100, 110, 200}, clear{90, 100, 110, 0};
  const Rgba8 red{250, 20, 10, 160};
  struct Case {
    const char* name;
    Rgba8 c[4];  // p0..p3
  };
  const Case cases[] = {{"opaque", {grey, grey, grey, grey}},   {"translucent", {half, half, half, half}},
                        {"one corner apart", {faint, faint, faint, half}}, {"fading", {clear, half, clear, half}},
                        {"fading both ways", {half, clear, faint, clear}}, {"two colours", {red, half, clear, red}}};
  // Thin and wide, steep and flat, the shared diagonal going either way.
  const Vec2 shapes[][4] = {{{3.2f, 2.7f}, {4.1f, 2.2f}, {20.6f, 27.9f}, {21.7f, 27.1f}},
                            {{1.5f, 10.5f}, {30.2f, 3.3f}, {2.9f, 12.6f}, {31.4f, 5.1f}},
                            {{25.3f, 1.2f}, {4.4f, 6.8f}, {28.8f, 20.1f}, {6.6f, 29.5f}},
                            {{-3.0f, 8.25f}, {16.5f, -2.5f}, {14.5f, 30.5f}, {36.0f, 18.75f}},
                            {{5.0f, 1.0f}, {6.9f, 1.1f}, {9.2f, 30.0f}, {11.1f, 29.9f}}};
  for (const Case& c : cases) {
    for (const auto& shape : shapes) {
      SCOPED_TRACE(::testing::Message() << c.name << " quad from " << shape[0].x << ", " << shape[0].y);
      std::vector<Vertex> v;
      for (int k = 0; k < 4; ++k) v.push_back({shape[k].x, shape[k].y, c.c[k]});
      SoftwareRasterizer walked, oneByOne;
      for (SoftwareRasterizer* r : {&walked, &oneByOne}) {
        r->Resize(32, 32);
        r->Clear({20, 30, 40, 255});
      }
      walked.FillTriangles(v, std::vector<uint32_t>{0, 1, 2, 2, 1, 3});
      oneByOne.FillTriangles(v, std::vector<uint32_t>{0, 1, 2});
      oneByOne.FillTriangles(v, std::vector<uint32_t>{2, 1, 3});
      Picture a = Read(walked), b = Read(oneByOne);
      int differ = 0, painted = 0;
      for (size_t i = 0; i < a.rgb.size(); ++i) {
        differ += a.rgb[i] != b.rgb[i];
        painted += b.rgb[i] != (i % 3 == 0 ? 20 : i % 3 == 1 ? 30 : 40);
      }
      EXPECT_EQ(differ, 0);
      EXPECT_GT(painted, 0);
    }
  }
}

// A fill followed by an opaque outline of the same path whose solid core
// is wider than the fill's fringe: the mesh leaves that fringe out, and the
// picture is the one the fill and the outline give painted one by one.
TEST(SoftwareRasterizer, AFringeUnderAnOpaqueOutlineIsLeftOutWithoutChangingThePicture) {
  const int W = 120, H = 90;
  const Vec2 pent[] = {{20.3f, 10.2f}, {95.7f, 18.9f}, {100.1f, 70.4f}, {48.8f, 82.6f}, {12.2f, 50.5f}};
  for (float width : {1.2f, 2.5f, 4.0f}) {
    for (bool circle : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "outline " << width << (circle ? " circle" : " polygon"));
      auto add = [&](DrawList& l, bool fill, bool line) {
        if (circle) {
          if (fill) l.Circle({60.4f, 45.3f}, 30.2f, Color{0.5f, 0.55f, 0.6f, 1}, 0, DrawSpace::Screen);
          if (line) l.CircleOutline({60.4f, 45.3f}, 30.2f, Color{0.9f, 0.9f, 0.95f, 1}, width, 0, DrawSpace::Screen);
        } else {
          if (fill) l.Polygon(pent, Color{0.5f, 0.55f, 0.6f, 1}, 0, DrawSpace::Screen);
          if (line) l.PolygonOutline(pent, Color{0.9f, 0.9f, 0.95f, 1}, width, 0, DrawSpace::Screen);
        }
      };
      DrawList both, fill, line;
      add(both, true, true);
      add(fill, true, false);
      add(line, false, true);
      ShapeMesh together, alone;
      together.Build(both, RenderView{}, W, H);
      alone.Build(fill, RenderView{}, W, H);
      const size_t fillIndices = alone.Indices().size();
      SoftwareRasterizer a, b;
      for (SoftwareRasterizer* r : {&a, &b}) {
        r->Resize(W, H);
        r->Clear({10, 20, 30, 255});
      }
      for (const auto& batch : together.Batches()) a.FillBatch(together, batch);
      for (const auto& batch : alone.Batches()) b.FillBatch(alone, batch);
      alone.Build(line, RenderView{}, W, H);
      for (const auto& batch : alone.Batches()) b.FillBatch(alone, batch);
      const size_t lineIndices = alone.Indices().size();
      // A core of at least half the fringe's width hides it (widths of 2 px and more).
      EXPECT_EQ(together.Indices().size() < fillIndices + lineIndices, width >= 2.01f);
      Picture pa = Read(a), pb = Read(b);
      int differ = 0;
      for (size_t i = 0; i < pa.rgb.size(); ++i) differ += pa.rgb[i] != pb.rgb[i];
      EXPECT_EQ(differ, 0);
    }
  }
}

TEST(SoftwareRasterizer, CoverageIsTintedAndClipped) {
  // A 4x2 picture: full coverage on the left half, none on the right.
  const uint32_t pixels[8] = {0xffffffffu, 0xffffffffu, 0x00ffffffu, 0x00ffffffu,
                              0xffffffffu, 0xffffffffu, 0x00ffffffu, 0x00ffffffu};
  SoftwareRasterizer r;
  r.Resize(12, 6);
  r.Clear({0, 0, 0, 255});
  // Drawn twice as large at (2, 1); the clip cuts the first column.
  r.DrawCoverage(pixels, 4, 2, 16, Rect{2, 1, 8, 4}, Rgba8{200, 100, 50, 255}, {3, 0, 12, 6});
  Picture p = Read(r);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool lit = x >= 3 && x < 6 && y >= 1 && y < 5;
      ASSERT_EQ(Red(p, x, y), lit ? 200 : 0) << x << ", " << y;
      if (lit) {
        ASSERT_EQ(p.rgb[(static_cast<size_t>(y) * 12 + x) * 3 + 1], 100);
      }
    }
}

}  // namespace
