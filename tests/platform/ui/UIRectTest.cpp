// Anchor layout and world corners under canvases of different screen sizes.

#include "platform/ui/UIRect.h"

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "UIHelpers.h"
#include "platform/render/Screen.h"

using namespace platform;
using testing_support::TestEngine;
using testing_support::MakeUIRoot;
using testing_support::MakeElement;

namespace {

void ExpectCorners(const UIRect* r, Vec2 bl, Vec2 tr, const char* what) {
  Vec3 c[4];
  r->GetWorldCorners(c);
  const Vec2 expected[4] = {bl, {bl.x, tr.y}, tr, {tr.x, bl.y}};  // bottom-left, top-left, top-right, bottom-right
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(c[i].x, expected[i].x, 1e-2) << what << " corner " << i;
    EXPECT_NEAR(c[i].y, expected[i].y, 1e-2) << what << " corner " << i;
  }
}

}  // namespace

TEST(UIRect, AnchorsFollowTheScreenAtTwoSizes) {
  TestEngine t;
  Object* canvas = MakeUIRoot();
  // Pinned 20 units inside the top-right corner.
  UIRect* corner = MakeElement(canvas, "Corner", {1, 1}, {1, 1}, {200, 100}, {-20, -20}, {1, 1});
  // Stretched over the bottom half with a 20-unit margin.
  UIRect* band = MakeElement(canvas, "Band", {0, 0}, {1, 0.5f}, {-40, -40});
  // A child centred in the band, half its width.
  UIRect* inner = MakeElement(band->GetObject(), "Inner", {0.25f, 0}, {0.75f, 1}, {0, 0});

  Screen::SetSize(1920, 1080);
  ExpectCorners(corner, {1700, 960}, {1900, 1060}, "1920x1080 corner");
  ExpectCorners(band, {20, 20}, {1900, 520}, "1920x1080 band");
  ExpectCorners(inner, {490, 20}, {1430, 520}, "1920x1080 inner");
  EXPECT_EQ(band->Rect(), (Rect{-940, -250, 1880, 500}));

  // Height decides the scale (2/3); a wider screen shows more canvas.
  Screen::SetSize(1280, 720);
  const float s = 720.0f / 1080.0f;
  ExpectCorners(corner, {1700 * s, 960 * s}, {1900 * s, 1060 * s}, "1280x720 corner");
  ExpectCorners(band, {20 * s, 20 * s}, {1900 * s, 520 * s}, "1280x720 band");

  Screen::SetSize(2400, 1080);
  ExpectCorners(corner, {2180, 960}, {2380, 1060}, "2400x1080 corner");
  ExpectCorners(band, {20, 20}, {2380, 520}, "2400x1080 band");

  // "min" keeps the whole reference area on a narrow screen.
  canvas->Find<UIRoot>()->scaleMode = UIScaleMode::Shrink;
  Screen::SetSize(1920, 1440);
  EXPECT_FLOAT_EQ(canvas->Find<UIRoot>()->ScaleFactor(), 1);
  ExpectCorners(corner, {1700, 1320}, {1900, 1420}, "1920x1440 min corner");
}

// The short side is 1080 units whatever the shape: a portrait screen matches
// its width, and elements with a portrait layout take it there.
TEST(UIRect, PortraitScreensKeepTheShortSideAndTakeThePortraitLayout) {
  TestEngine t;
  Object* canvas = MakeUIRoot();
  UIRect* corner = MakeElement(canvas, "Corner", {1, 1}, {1, 1}, {200, 100}, {-20, -20}, {1, 1});
  UIRect* bar = MakeElement(canvas, "Bar", {0.5f, 0}, {0.5f, 0}, {600, 20}, {0, 50}, {0.5f, 0});
  bar->portrait.anchorFrom = bar->portrait.anchorTo = Vec2{0.5f, 1};
  bar->portrait.pivot = Vec2{0.5f, 1};
  bar->portrait.anchorOffset = Vec2{0, -200};

  Screen::SetSize(1080, 2400);
  EXPECT_FLOAT_EQ(canvas->Find<UIRoot>()->ScaleFactor(), 1);
  ExpectCorners(corner, {860, 2280}, {1060, 2380}, "1080x2400 corner");
  ExpectCorners(bar, {240, 2180}, {840, 2200}, "1080x2400 bar, portrait layout");
  Screen::SetSize(390, 844);
  const float s = 390.0f / 1080.0f;
  EXPECT_FLOAT_EQ(canvas->Find<UIRoot>()->ScaleFactor(), s);
  ExpectCorners(bar, {240 * s, 844 - 220 * s}, {840 * s, 844 - 200 * s}, "390x844 bar");
  // Landscape: the element's own layout; the portrait one leaves it alone.
  Screen::SetSize(2400, 1080);
  ExpectCorners(bar, {900, 50}, {1500, 70}, "2400x1080 bar");
  bar->anchorOffset = {0, 80};
  ExpectCorners(bar, {900, 80}, {1500, 100}, "2400x1080 bar moved");
  Screen::SetSize(1080, 2400);
  ExpectCorners(bar, {240, 2180}, {840, 2200}, "the portrait position holds");
  bar->portrait.anchorOffset.reset();
  ExpectCorners(bar, {240, 2460}, {840, 2480}, "without a portrait position, the element's own");
}

TEST(UIRect, ScaleAndRotationOfTheObjectTurnTheElementAboutItsPivot) {
  TestEngine t;
  Screen::SetSize(1920, 1080);
  Object* canvas = MakeUIRoot();
  UIRect* box = MakeElement(canvas, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100});
  box->GetObject()->SetLocalScale({2, 2, 1});
  ExpectCorners(box, {760, 440}, {1160, 640}, "scaled");
  EXPECT_TRUE(box->ContainsScreenPoint({770, 450}));
  box->GetObject()->SetLocalScale({1, 1, 1});
  box->GetObject()->SetLocalRotation(Quat::Euler(0, 0, 90));
  Vec3 c[4];
  box->GetWorldCorners(c);
  EXPECT_NEAR(c[0].x, 1010, 1e-2);  // bottom-left corner (-100, -50) turned to (50, -100)
  EXPECT_NEAR(c[0].y, 440, 1e-2);
  EXPECT_TRUE(box->ContainsScreenPoint({960, 630}));
  EXPECT_FALSE(box->ContainsScreenPoint({1050, 540}));
}
