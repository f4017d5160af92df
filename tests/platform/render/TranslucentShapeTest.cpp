// Translucent shapes painted headless: every pixel well inside a shape is
// blended exactly once, so the inside has one colour (no seam along a
// triangle edge, no doubled fan diagonal).

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "platform/backends/software/SoftwareBackend.h"
#include "platform/render/DrawList.h"
#include "platform/render/Screen.h"

using namespace platform;

namespace {

constexpr int W = 320, H = 180;

struct Case {
  std::string name;
  void (*draw)(DrawList&, Color);
  bool (*inside)(float x, float y);  // pixel centre, bottom-left origin, at least 2 px inside
};

float Sq(float v) { return v * v; }

const Case CASES[] = {
    // A round touch button: a rounded rectangle whose corners meet.
    {"fully rounded square",
     [](DrawList& l, Color c) { l.RoundedRect({40.2f, 20.4f, 126.67f, 126.67f}, 63.34f, c, 0); },
     [](float x, float y) { return Sq(x - 103.535f) + Sq(y - 83.735f) < Sq(63.33f - 2); }},
    {"pill", [](DrawList& l, Color c) { l.RoundedRect({180.5f, 60.25f, 120, 50}, 25, c, 0); },
     [](float x, float y) {
       float cx = std::fmin(std::fmax(x, 205.5f), 275.5f);
       return Sq(x - cx) + Sq(y - 85.25f) < Sq(23);
     }},
    {"circle", [](DrawList& l, Color c) { l.Circle({160.3f, 90.2f}, 70, c, 0, DrawSpace::Screen); },
     [](float x, float y) { return Sq(x - 160.3f) + Sq(y - 90.2f) < Sq(68); }},
    // A box with extra points along its edges: collinear fan triangles.
    {"box with points on its edges",
     [](DrawList& l, Color c) {
       const Vec2 pts[] = {{30, 30}, {90, 30}, {150, 30}, {150, 90}, {150, 150}, {90, 150}, {30, 150}, {30, 90}};
       l.Polygon(pts, c, 0, DrawSpace::Screen);
     },
     [](float x, float y) { return x > 32 && x < 148 && y > 32 && y < 148; }},
};

TEST(TranslucentShapes, InsideIsOneColourWithoutSeams) {
  Screen::SetSize(W, H);
  RenderView view;
  view.background = {0.04f, 0.05f, 0.1f, 1};
  SoftwareBackend backend;
  for (const Case& c : CASES) {
    for (float alpha : {0.12f, 0.35f, 0.7f}) {
      SCOPED_TRACE(c.name + " at alpha " + std::to_string(alpha));
      DrawList list;
      c.draw(list, Color{1, 1, 1, alpha});
      list.Sort();
      backend.Present(list, view, "");
      Picture p;
      ASSERT_TRUE(backend.ReadBack(p));
      std::map<int, int> values;  // red channel -> pixels
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          if (c.inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f))
            values[static_cast<int>(std::lround(p.At(x, y).r * 255))]++;
      ASSERT_FALSE(values.empty());
      EXPECT_EQ(values.size(), 1u) << "inside values: " << [&] {
        std::string s;
        for (auto [v, n] : values) s += std::to_string(v) + " x" + std::to_string(n) + "  ";
        return s;
      }();
    }
  }
}

}  // namespace
