// Headless pictures of a small fixture scene, read back from the software
// renderer and from the PNG it writes.

#include "platform/render/RenderFacility.h"

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/ShapeRenderer.h"
#include "tests/support/TestEngine.h"

using platform::Camera;
using platform::Color;
using platform::Picture;
using platform::RenderFacility;
using platform::Vec2;
using testing_support::TempDir;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;

namespace {

constexpr int W = 320, H = 180;

TestEngineOptions PictureScene() {
  TestEngineOptions o;
  o.content = "render";
  o.firstScene = "Picture";
  o.width = W;
  o.height = H;
  return o;
}

::testing::AssertionResult Near(Color got, Color want) {
  float tol = 2.5f / 255.0f;
  if (std::fabs(got.r - want.r) <= tol && std::fabs(got.g - want.g) <= tol && std::fabs(got.b - want.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r * 255 << ", " << got.g * 255 << ", " << got.b * 255
                                       << "), want (" << want.r * 255 << ", " << want.g * 255 << ", " << want.b * 255 << ")";
}

Color At(const Picture& p, Vec2 world) {
  Vec2 s = Camera::Primary()->WorldToScreen(world);
  return p.At(static_cast<int>(s.x), static_cast<int>(s.y));
}

Picture Render(TestEngine& t) {
  t.engine().RequestRender();
  t.Frame();
  Picture p;
  EXPECT_TRUE(t.engine().GetFacility<RenderFacility>()->ReadBack(p));
  return p;
}

const Color RED{1, 0, 0}, BLUE{0, 0, 1}, GREEN{0, 1, 0}, YELLOW{1, 1, 0}, CYAN{0, 1, 1}, MAGENTA{1, 0, 1};
const Color BACKGROUND{0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f};

TEST(RenderFacility, FixtureSceneHasItsColoursWhereTheShapesAre) {
  TestEngine t(PictureScene());
  t.Frame();
  Picture p = Render(t);
  ASSERT_EQ(p.width, W);
  ASSERT_EQ(p.height, H);

  EXPECT_TRUE(Near(p.At(2, 2), BACKGROUND));
  EXPECT_TRUE(Near(p.At(W - 3, H - 3), BACKGROUND));
  // The concave red polygon: solid below, empty in its notch.
  EXPECT_TRUE(Near(At(p, {-5, -1}), RED));
  EXPECT_TRUE(Near(At(p, {-6.8f, 1.2f}), RED));
  EXPECT_TRUE(Near(At(p, {-3.2f, 1.2f}), RED));
  EXPECT_TRUE(Near(At(p, {-5, 1.5f}), BACKGROUND));
  // The blue circle, and just outside it.
  EXPECT_TRUE(Near(At(p, {5, 0}), BLUE));
  EXPECT_TRUE(Near(At(p, {5, 1.3f}), BLUE));
  EXPECT_TRUE(Near(At(p, {6.2f, 1.2f}), BACKGROUND));
  // The label: some bright pixels inside its line, none far above it.
  Vec2 lo = Camera::Primary()->WorldToScreen({-3, 2.8f}), hi = Camera::Primary()->WorldToScreen({3, 4.2f});
  int bright = 0;
  for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
    for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x)
      if (p.At(x, y).r > 0.9f && p.At(x, y).g > 0.9f && p.At(x, y).b > 0.9f) ++bright;
  EXPECT_GT(bright, 50);
  EXPECT_TRUE(Near(At(p, {0, 4.7f}), BACKGROUND));
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

TEST(RenderFacility, HigherOrderDrawsOnTopAndTiesKeepRegistrationOrder) {
  TestEngine t(PictureScene());
  t.Frame();
  Picture p = Render(t);
  // Green (order 2) comes first in the scene, yellow (order 1) overlaps it.
  EXPECT_TRUE(Near(At(p, {0.5f, -2}), GREEN));
  EXPECT_TRUE(Near(At(p, {1.5f, -2}), YELLOW));
  // Same order: the one registered later is on top.
  EXPECT_TRUE(Near(At(p, {0.25f, 2}), CYAN));
  EXPECT_TRUE(Near(At(p, {-0.4f, 2}), MAGENTA));

  // Re-enabling the magenta box registers it again, now last: on top.
  platform::Object* first = t.engine().FindObject("TieFirst");
  first->SetActive(false);
  first->SetActive(true);
  p = Render(t);
  EXPECT_TRUE(Near(At(p, {0.25f, 2}), MAGENTA));
}

TEST(RenderFacility, EdgesAreSmoothedWithoutGrowingTheShape) {
  TestEngine t(PictureScene());
  t.Frame();
  Picture p = Render(t);
  // The green box's left edge lies on a pixel boundary; the fringe is one
  // pixel wide (where the rasteriser samples it may shift by a pixel).
  Vec2 edge = Camera::Primary()->WorldToScreen({-1, -2});
  int x = static_cast<int>(edge.x), y = static_cast<int>(edge.y);
  EXPECT_TRUE(Near(p.At(x - 2, y), BACKGROUND));
  EXPECT_TRUE(Near(p.At(x + 1, y), GREEN));
  // Around the blue circle some pixels blend the two colours.
  Vec2 c = Camera::Primary()->WorldToScreen({5, 0});
  int blended = 0;
  for (int dx = -30; dx <= 30; ++dx) {
    Color col = p.At(static_cast<int>(c.x) + dx, static_cast<int>(c.y) + 20);
    if (!Near(col, BLUE) && !Near(col, BACKGROUND)) ++blended;
  }
  EXPECT_GE(blended, 2);
}

TEST(RenderFacility, TintAndDisablingChangeThePicture) {
  TestEngine t(PictureScene());
  t.Frame();
  auto* blue = t.engine().FindObject("Blue")->Find<platform::ShapeRenderer>();
  blue->SetTint({1, 1, 1, 0.5f});
  Picture p = Render(t);
  // Half-transparent blue over the background.
  EXPECT_TRUE(Near(At(p, {5, 0}), Color::Lerp(BACKGROUND, BLUE, 0.5f)));
  blue->SetEnabled(false);
  p = Render(t);
  EXPECT_TRUE(Near(At(p, {5, 0}), BACKGROUND));
}

TEST(RenderFacility, CameraMovesTheWorldButNotScreenSpace) {
  TestEngine t(PictureScene());
  t.Frame();
  struct Overlay : platform::Component, platform::Drawable {
    void OnEnabled() override { platform::DrawRegistry::Add(this); }
    void OnDisabled() override { platform::DrawRegistry::Remove(this); }
    void Draw(platform::DrawList& list) override {
      list.RoundedRect({10, 10, 40, 20}, 4, {1, 1, 1, 1}, -100);  // screen space, behind nothing
      list.Circle({0, 0}, 0.5f, {0, 1, 0, 1}, 100);               // world origin
    }
  };
  t.engine().FindObject("Camera")->Add<Overlay>();
  Camera::Primary()->GetObject()->SetPosition({5, 0, -10});
  Picture p = Render(t);
  // The blue circle is now in the middle of the picture.
  EXPECT_TRUE(Near(p.At(W / 2, H / 2), BLUE));
  // Screen-space drawings come after every world drawing whatever the order.
  EXPECT_TRUE(Near(p.At(30, 20), {1, 1, 1}));
  EXPECT_TRUE(Near(p.At(10, 10), BACKGROUND));  // the rounded corner is cut
}

TEST(RenderFacility, ScreenshotWritesThePictureAsPng) {
  TestEngine t(PictureScene());
  TempDir dir;
  std::string path = dir.File("shot.png");
  t.Frame();
  t.engine().RequestScreenshot(path);
  t.Frame();
  Picture p;
  ASSERT_TRUE(t.engine().GetFacility<RenderFacility>()->ReadBack(p));

  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, W);
  EXPECT_EQ(h, H);
  EXPECT_TRUE(std::equal(p.rgb.begin(), p.rgb.end(), data));
  stbi_image_free(data);
  // The request is used up: the next frame renders nothing more.
  EXPECT_EQ(t.engine().TakeScreenshotRequest(), "");
}

TEST(RenderFacility, UnwritableScreenshotPathIsAnError) {
  TestEngine t(PictureScene());
  TempDir dir;
  t.engine().RequestScreenshot(dir.File("no-such-folder/shot.png"));
  t.Frame();
  EXPECT_EQ(t.log().CountContaining(platform::LogLevel::Error, "cannot write"), 1) << t.Dump();
}

TEST(RenderFacility, HeadlessRendersOnlyWhenAsked) {
  TestEngine t(PictureScene());
  t.Frames(3);
  Picture p;
  EXPECT_FALSE(t.engine().GetFacility<RenderFacility>()->ReadBack(p));
  EXPECT_EQ(platform::Screen::Width(), W);
  EXPECT_EQ(platform::Screen::Height(), H);
}

}  // namespace
