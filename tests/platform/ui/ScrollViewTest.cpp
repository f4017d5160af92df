// Scroll views: normalized position at the ends and in the middle, clamped
// drags and wheel; a row partly out of the viewport cut at its edge in the
// picture.

#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "TestEngine.h"
#include "UIHelpers.h"
#include "platform/render/Picture.h"
#include "platform/render/RenderFacility.h"
#include "platform/render/Screen.h"
#include "platform/ui/Label.h"

using namespace platform;
using testing_support::TestEngine;
using testing_support::MakeUIRoot;
using testing_support::MakeElement;

namespace {

struct List {
  TestEngine t;
  ScrollView* view = nullptr;
  UIRect* content = nullptr;
  List() {
    Screen::SetSize(1920, 1080);
    Object* canvas = MakeUIRoot();
    UIRect* viewport = MakeElement(canvas, "View", {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 1000});
    // Top-anchored content, 1100 tall: 100 units of scrolling.
    content = MakeElement(viewport->GetObject(), "Content", {0, 1}, {1, 1}, {0, 1100}, {0, 0}, {0.5f, 1});
    view = viewport->GetObject()->Add<ScrollView>();
    view->content = content;
  }
};

}  // namespace

TEST(ScrollView, ScrollFractionAtBothEndsAndInTheMiddle) {
  List l;
  EXPECT_NEAR(l.view->ScrollFraction(), 1, 1e-5);  // top meets top
  l.view->SetScrollFraction(0);
  EXPECT_NEAR(l.view->ScrollFraction(), 0, 1e-5);
  EXPECT_NEAR(l.content->anchorOffset.y, 100, 1e-3);       // bottom meets bottom
  l.view->SetScrollFraction(0.5f);
  EXPECT_NEAR(l.view->ScrollFraction(), 0.5f, 1e-5);
  EXPECT_NEAR(l.content->anchorOffset.y, 50, 1e-3);
  l.view->SetScrollFraction(7);
  EXPECT_NEAR(l.view->ScrollFraction(), 1, 1e-5);
  EXPECT_EQ(l.view->Content()->Rect().height, 1100);
  EXPECT_EQ(l.view->Viewport()->Rect().height, 1000);
}

TEST(ScrollView, DragsAndTheWheelMoveTheContentWithinItsRange) {
  List l;
  // A finger on the list drags it up by 30 pixels: 30 units at scale 1.
  l.t.Pointer(0, PointerPhase::Down, {960, 540});
  l.t.Frame();
  l.t.Pointer(0, PointerPhase::Move, {960, 570});
  l.t.Frame();
  EXPECT_NEAR(l.content->anchorOffset.y, 30, 1e-3);
  EXPECT_NEAR(l.view->ScrollFraction(), 0.7f, 1e-4);
  l.t.Pointer(0, PointerPhase::Move, {960, 900});
  l.t.Frame();
  EXPECT_NEAR(l.view->ScrollFraction(), 0, 1e-5);  // clamped at the bottom
  l.t.Pointer(0, PointerPhase::Up, {960, 900});
  l.t.Frame();

  // The wheel up scrolls towards the top, clamped there.
  Input::InjectMouseMove({960, 540});
  Input::InjectWheel(1);
  l.t.Frame();
  EXPECT_NEAR(l.content->anchorOffset.y, 100 - l.view->wheelStep, 1e-3);
  Input::InjectWheel(5);
  l.t.Frame();
  EXPECT_NEAR(l.view->ScrollFraction(), 1, 1e-5);
  EXPECT_EQ(l.t.Problems(), 0) << l.t.Dump();
}

TEST(ScrollView, ContentThatFitsStaysTopAligned) {
  List l;
  l.content->sizeExtra.y = 400;
  l.view->SetScrollFraction(0);
  EXPECT_FLOAT_EQ(l.view->ScrollFraction(), 1);
  EXPECT_NEAR(l.content->anchorOffset.y, 0, 1e-3);
}

TEST(ScrollView, ANotANumberPositionLeavesTheContentWhereItWas) {
  // A caller's 0/0 must not poison the content's offset for good.
  List l;
  l.view->SetScrollFraction(0.5f);
  l.view->SetScrollFraction(std::nanf(""));
  EXPECT_NEAR(l.content->anchorOffset.y, 50, 1e-3);
  l.view->ScrollBy(std::nanf(""));
  EXPECT_NEAR(l.content->anchorOffset.y, 50, 1e-3);
  EXPECT_NEAR(l.view->ScrollFraction(), 0.5f, 1e-5);
}

// A row straddling the viewport's bottom edge shows down to the edge and not
// a pixel past it: its panel and its text are cut there, in the software
// picture (the window paints the same cut mesh).
TEST(ScrollView, ARowPartlyOutOfTheViewportIsCutAtItsEdge) {
  TestEngine t({.width = 1920, .height = 1080});
  Object* canvas = MakeUIRoot();
  // The viewport: x 660..1260, y 340..740 (pixels from the bottom-left).
  UIRect* viewport = MakeElement(canvas, "View", {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 400});
  viewport->GetObject()->Find<Image>()->color = {0, 0, 0.3f, 1};
  UIRect* content = MakeElement(viewport->GetObject(), "Content", {0, 1}, {1, 1}, {0, 1000}, {0, 0}, {0.5f, 1}, false);
  auto* view = viewport->GetObject()->Add<ScrollView>();
  view->content = content;
  // A red row with white text from y 290 to 390: half of it below the viewport.
  UIRect* row = MakeElement(content->GetObject(), "Row", {0.5f, 1}, {0.5f, 1}, {500, 100}, {0, -350}, {0.5f, 1});
  row->GetObject()->Find<Image>()->color = {1, 0, 0, 1};
  UIRect* text = MakeElement(row->GetObject(), "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, false);
  auto* label = text->GetObject()->Add<Label>();
  label->text = "WW";
  label->size = 90;

  t.engine().RequestRender();
  t.Frame();
  Picture p;
  ASSERT_TRUE(t.engine().GetFacility<RenderFacility>()->ReadBack(p));
  auto red = [](Color c) { return c.r > 0.6f && c.g < 0.3f; };
  auto white = [](Color c) { return c.r > 0.6f && c.g > 0.6f && c.b > 0.6f; };
  int redInside = 0, whiteInside = 0, outside = 0;
  for (int x = 720; x <= 1200; ++x) {
    for (int y = 345; y <= 385; ++y) {
      redInside += red(p.At(x, y));
      whiteInside += white(p.At(x, y));
    }
    for (int y = 292; y <= 338; ++y) outside += red(p.At(x, y)) || white(p.At(x, y));
  }
  EXPECT_GT(redInside, 1000);
  EXPECT_GT(whiteInside, 100);
  EXPECT_EQ(outside, 0) << "the row shows below the viewport";
  // Right at the edge: the last row of pixels inside is the row's, the first outside is not.
  EXPECT_TRUE(red(p.At(720, 341)));
  EXPECT_FALSE(red(p.At(720, 339)));
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}
