/*
 * Judges triangulations by measurable properties instead of exact triangle lists, so a different
 * but valid split still passes. Index triples from the triangulator go through one area sum, which
 * is compared with the absolute signed area of the outline. Further cases cover outlines that give
 * no triangles, an index offset, collinear or repeated points, and an outline that crosses itself.
 */
#include "platform/render/Triangulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using platform::Triangulator;
using platform::Vec2;

namespace {

// Adds up absolute triangle areas, so winding does not matter and overlapping triangles count
// twice instead of cancelling. Indices must be based at 0, as they address `pts` directly. A 4 x 3
// box split in two gives 6 + 6 = 12.
float CoveredArea(const std::vector<Vec2>& pts, const std::vector<int>& idx) {
  float sum = 0;
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    Vec2 a = pts[idx[i]], b = pts[idx[i + 1]], c = pts[idx[i + 2]];
    sum += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
  }
  return sum;
}

TEST(Triangulator, CoversConvexAndConcaveOutlinesInEitherWinding) {
  std::vector<std::vector<Vec2>> shapes = {
      {{0, 0}, {4, 0}, {4, 3}, {0, 3}},                                   // box
      {{-2, -2}, {2, -2}, {2, 2}, {0, 0}, {-2, 2}},                       // notch
      {{0, 0}, {6, 0}, {6, 1}, {1, 1}, {1, 5}, {0, 5}},                   // L
      {{0, 3}, {1, 1}, {3, 1}, {1.5f, -0.5f}, {2.5f, -3}, {0, -1.5f},
       {-2.5f, -3}, {-1.5f, -0.5f}, {-3, 1}, {-1, 1}},                    // star
      {{0, 0}, {5, 0}, {5, 5}, {4, 5}, {4, 1}, {3, 1}, {3, 5}, {2, 5}, {2, 1}, {1, 1}, {1, 5}, {0, 5}},  // comb
  };
  Triangulator tri;
  for (auto shape : shapes) {
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<int> idx;
      tri.Triangulate(shape, 0, idx);
      SCOPED_TRACE(::testing::Message() << shape.size() << " points, pass " << pass);
      // A simple outline of n points splits into n - 2 triangles: the L has 6 points, so 4
      // triangles and 12 indices.
      EXPECT_EQ(idx.size(), (shape.size() - 2) * 3);
      EXPECT_NEAR(CoveredArea(shape, idx), std::fabs(Triangulator::SignedArea(shape)), 1e-3f);
      // Flips the winding for the second pass. The loop variable is a copy, so the table stays as
      // written.
      std::reverse(shape.begin(), shape.end());
    }
  }
}

TEST(Triangulator, OffsetsIndicesAndIgnoresDegenerateOutlines) {
  Triangulator tri;
  std::vector<int> idx;
  const Vec2 line[] = {{0, 0}, {1, 1}, {2, 2}};
  tri.Triangulate(line, 0, idx);
  const Vec2 two[] = {{0, 0}, {1, 1}};
  tri.Triangulate(two, 0, idx);
  EXPECT_TRUE(idx.empty());
  const Vec2 t[] = {{0, 0}, {1, 0}, {0, 1}};
  // The base is added to each index: points 0, 1, 2 come out as 10, 11, 12.
  tri.Triangulate(t, 10, idx);
  EXPECT_EQ(idx, (std::vector<int>{10, 11, 12}));
}

TEST(Triangulator, CollinearPointsGiveNoZeroAreaTriangles) {
  // A box with extra points on its edges, and a circle-like outline whose
  // arcs meet in repeated points: fan triangles along an edge cover nothing
  // and would only draw their line.
  std::vector<std::vector<Vec2>> shapes = {
      {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {2, 4}, {0, 4}, {0, 2}},
      {{0, -1}, {0.7f, -0.7f}, {1, 0}, {1, 0}, {0.7f, 0.7f}, {0, 1}, {0, 1}, {-0.7f, 0.7f}, {-1, 0}, {-0.7f, -0.7f}},
  };
  Triangulator tri;
  for (const auto& shape : shapes) {
    std::vector<int> idx;
    tri.Triangulate(shape, 0, idx);
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      Vec2 a = shape[idx[i]], b = shape[idx[i + 1]], c = shape[idx[i + 2]];
      // This cross product is twice the triangle's area, and 0 when two corners coincide or all
      // three lie on a line.
      EXPECT_GT(std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)), 1e-6f) << "triangle " << i / 3;
    }
    EXPECT_NEAR(CoveredArea(shape, idx), std::fabs(Triangulator::SignedArea(shape)), 1e-3f);
  }
}

TEST(Triangulator, SelfIntersectingOutlineStillEnds) {
  Triangulator tri;
  std::vector<int> idx;
  const Vec2 bow[] = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {-1, 1}};
  tri.Triangulate(bow, 0, idx);
  // Crossing edges leave no dependable triangle count, so only whole triples are required; the
  // main point is that the call returns.
  EXPECT_EQ(idx.size() % 3, 0u);
}

}  // namespace
