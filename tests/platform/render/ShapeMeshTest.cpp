// The mesh both backends paint: how a frame is cut into draw calls, what is
// left out, and that a warm mesh reuses its buffers.

#include "platform/render/ShapeMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/render/DrawList.h"

using platform::Color;
using platform::DrawList;
using platform::DrawSpace;
using platform::Rect;
using platform::RenderView;
using platform::ShapeMesh;
using platform::Vec2;

namespace {

constexpr int W = 320, H = 180;

TEST(ShapeMesh, ShapesOfEveryLayerShareABatchUntilAText) {
  DrawList list;
  const Vec2 tri[] = {{10, 10}, {60, 10}, {30, 50}};
  for (int order = 0; order < 5; ++order) list.Polygon(tri, Color{1, 0, 0, 1}, order, DrawSpace::Screen);
  list.Circle({100, 100}, 20, Color{0, 1, 0, 0.5f}, 9, DrawSpace::Screen);
  list.Text("A", {50, 50}, 12, Color{1, 1, 1, 1}, platform::TextAlign::Left, 10, DrawSpace::Screen);
  list.Text("B", {80, 50}, 12, Color{1, 1, 1, 1}, platform::TextAlign::Left, 10, DrawSpace::Screen);
  list.RoundedRect(Rect{5, 5, 50, 20}, 6, Color{0, 0, 1, 1}, 11);
  list.Sort();
  ShapeMesh mesh;
  mesh.Build(list, RenderView{}, W, H);
  const auto& b = mesh.Batches();
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[0].text, nullptr);
  EXPECT_EQ(b[0].fanCount, 6u);  // five triangles and the circle: convex fills
  ASSERT_NE(b[1].text, nullptr);
  EXPECT_EQ(mesh.TextOf(*b[1].text), "A");
  ASSERT_NE(b[2].text, nullptr);
  EXPECT_EQ(b[3].text, nullptr);
  EXPECT_EQ(b[3].firstIndex, b[0].indexCount);
  EXPECT_EQ(b[3].firstIndex + b[3].indexCount, mesh.Indices().size());
}

TEST(ShapeMesh, ShapesOffTheTargetAndInvisibleOnesAreLeftOut) {
  RenderView view;
  view.hasCamera = true;
  view.unitsPerPixel = 0.1f;  // the target spans 32 x 18 world units
  DrawList list;
  list.Circle({40, 0}, 3, Color{1, 1, 1, 1}, 0);                           // right of the view
  list.CircleOutline({0, -14}, 4.5f, Color{1, 1, 1, 1}, 0.5f, 0);          // below it
  const Vec2 far[] = {{-30, 0}, {-25, 0}, {-27, 3}};
  list.Polygon(far, Color{1, 1, 1, 1}, 0);                                 // left of it
  list.PolygonOutline(far, Color{1, 1, 1, 1}, 0.2f, 0);
  list.Circle({0, 0}, 2, Color{1, 1, 1, 0}, 0);                            // transparent
  list.Circle({0, 0}, 2, Color{1, 1, 1, 1}, 0, DrawSpace::Screen);         // screen space: kept
  list.Sort();
  ShapeMesh mesh;
  mesh.Build(list, view, W, H);
  ASSERT_EQ(mesh.Batches().size(), 1u);
  EXPECT_EQ(mesh.Fans().size(), 1u);

  // A circle that only reaches in with its fringe is kept.
  DrawList edge;
  edge.Circle({16 + 1.05f, 0}, 1.0f, Color{1, 1, 1, 1}, 0);
  edge.Sort();
  mesh.Build(edge, view, W, H);
  EXPECT_EQ(mesh.Batches().size(), 1u);
  // Without a camera world space is not drawn at all.
  mesh.Build(edge, RenderView{}, W, H);
  EXPECT_TRUE(mesh.Batches().empty());
}

TEST(ShapeMesh, AWarmMeshKeepsItsBuffers) {
  DrawList list;
  for (int i = 0; i < 50; ++i) {
    list.Circle({static_cast<float>(i * 6), 90}, 5 + static_cast<float>(i % 7), Color{1, 1, 1, 0.5f}, i % 3,
                DrawSpace::Screen);
    list.RoundedRect(Rect{static_cast<float>(i * 6), 20, 20, 10}, 5, Color{1, 0, 0, 1}, i % 3);
  }
  list.Sort();
  ShapeMesh mesh;
  mesh.Build(list, RenderView{}, W, H);
  const void* vertices = mesh.Vertices().data();
  const void* indices = mesh.Indices().data();
  const size_t count = mesh.Indices().size();
  for (int frame = 0; frame < 3; ++frame) mesh.Build(list, RenderView{}, W, H);
  EXPECT_EQ(mesh.Vertices().data(), vertices);
  EXPECT_EQ(mesh.Indices().data(), indices);
  EXPECT_EQ(mesh.Indices().size(), count);
}

// Circles skip the general path's normals and triangulation (their offsets
// are radial); the mesh must be the one the general path makes of the same
// outline, fill and ring, small to large, with and without a fringe.
TEST(ShapeMesh, CirclesMeshAsTheirOutlinePolygons) {
  for (float radius : {0.3f, 2.5f, 40.0f, 900.0f}) {
    for (int kind = 0; kind < 3; ++kind) {  // fill, ring, fill under an opaque ring
      const Vec2 centre{150.25f, 80.5f};
      const int n = ShapeMesh::CurveSegments(radius, 1.0f);
      std::vector<Vec2> outline;
      for (int i = 0; i < n; ++i) {
        const float a = 2 * platform::PI * static_cast<float>(i) / static_cast<float>(n);
        outline.push_back(centre + Vec2{std::cos(a), std::sin(a)} * radius);
      }
      const Color c{0.2f, 0.6f, 1, 0.5f}, ring{1, 1, 1, 1};
      DrawList circle, polygon;
      if (kind != 1) {
        circle.Circle(centre, radius, c, 0, DrawSpace::Screen);
        polygon.Polygon(outline, c, 0, DrawSpace::Screen);
      }
      if (kind != 0) {
        circle.CircleOutline(centre, radius, kind == 2 ? ring : c, 3, 0, DrawSpace::Screen);
        polygon.PolygonOutline(outline, kind == 2 ? ring : c, 3, 0, DrawSpace::Screen);
      }
      circle.Sort();
      polygon.Sort();
      ShapeMesh a, b;
      a.Build(circle, RenderView{}, W, H);
      b.Build(polygon, RenderView{}, W, H);
      SCOPED_TRACE("radius " + std::to_string(radius) + " kind " + std::to_string(kind));
      ASSERT_EQ(a.Vertices().size(), b.Vertices().size());
      ASSERT_EQ(a.Indices().size(), b.Indices().size());
      EXPECT_EQ(a.Fans().size(), b.Fans().size());
      // The same vertices, in whatever order (screen space turns the
      // polygon's winding): each has a twin of its colour within 1/100 px.
      const float tolerance = 0.01f * std::max(1.0f, radius / 100);
      for (const auto& v : a.Vertices()) {
        bool twin = false;
        for (const auto& w : b.Vertices())
          twin = twin || (v.color == w.color && std::hypot(v.x - w.x, v.y - w.y) < tolerance);
        ASSERT_TRUE(twin) << "vertex " << v.x << "," << v.y;
      }
    }
  }
}

TEST(ShapeMesh, TextLandsWhereItsAnchorAndAlignmentSay) {
  DrawList list;
  list.Text("centred", {100, 50}, 20.4f, Color{1, 1, 1, 1}, platform::TextAlign::Center, 0, DrawSpace::Screen);
  list.Text("tiny", {10, 10}, 0.5f, Color{1, 1, 1, 1}, platform::TextAlign::Left, 0, DrawSpace::Screen);
  list.Sort();
  ShapeMesh mesh;
  mesh.Build(list, RenderView{}, W, H);
  ASSERT_EQ(mesh.Batches().size(), 2u);
  platform::TextPlacement at;
  ASSERT_TRUE(mesh.PlaceText(*mesh.Batches()[0].text, at));
  EXPECT_EQ(at.pixelHeight, 20);
  EXPECT_NEAR(at.scale, 20.4f / 20, 1e-6f);
  Rect q = at.Quad(40, 20);  // a picture of 40 x 20 pixels
  EXPECT_NEAR(q.x + q.width / 2, 100, 1e-4f);
  EXPECT_NEAR(q.y + q.height / 2, H - 50, 1e-4f);  // pixels count from the top
  EXPECT_FALSE(mesh.PlaceText(*mesh.Batches()[1].text, at));  // under a pixel high
}

}  // namespace
