// Scroll views: normalized position at the ends and in the middle, clamped
// drags and wheel.

#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "TestEngine.h"
#include "UIHelpers.h"
#include "platform/render/Screen.h"

using namespace platform;
using testing_support::TestEngine;
using ui_test::MakeCanvas;
using ui_test::MakeElement;

namespace {

struct List {
  TestEngine t;
  ScrollView* view = nullptr;
  UIRect* content = nullptr;
  List() {
    Screen::SetSize(1920, 1080);
    Object* canvas = MakeCanvas();
    UIRect* viewport = MakeElement(canvas, "View", {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 1000});
    // Top-anchored content, 1100 tall: 100 units of scrolling.
    content = MakeElement(viewport->GetObject(), "Content", {0, 1}, {1, 1}, {0, 1100}, {0, 0}, {0.5f, 1});
    view = viewport->GetObject()->AddComponent<ScrollView>();
    view->content = content;
  }
};

}  // namespace

TEST(ScrollView, NormalizedPositionAtBothEndsAndInTheMiddle) {
  List l;
  EXPECT_NEAR(l.view->VerticalNormalizedPosition(), 1, 1e-5);  // top meets top
  l.view->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(l.view->VerticalNormalizedPosition(), 0, 1e-5);
  EXPECT_NEAR(l.content->anchoredPosition.y, 100, 1e-3);       // bottom meets bottom
  l.view->SetVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(l.view->VerticalNormalizedPosition(), 0.5f, 1e-5);
  EXPECT_NEAR(l.content->anchoredPosition.y, 50, 1e-3);
  l.view->SetVerticalNormalizedPosition(7);
  EXPECT_NEAR(l.view->VerticalNormalizedPosition(), 1, 1e-5);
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
  EXPECT_NEAR(l.content->anchoredPosition.y, 30, 1e-3);
  EXPECT_NEAR(l.view->VerticalNormalizedPosition(), 0.7f, 1e-4);
  l.t.Pointer(0, PointerPhase::Move, {960, 900});
  l.t.Frame();
  EXPECT_NEAR(l.view->VerticalNormalizedPosition(), 0, 1e-5);  // clamped at the bottom
  l.t.Pointer(0, PointerPhase::Up, {960, 900});
  l.t.Frame();

  // The wheel up scrolls towards the top, clamped there.
  Input::InjectMouseMove({960, 540});
  Input::InjectWheel(1);
  l.t.Frame();
  EXPECT_NEAR(l.content->anchoredPosition.y, 100 - l.view->scrollSensitivity, 1e-3);
  Input::InjectWheel(5);
  l.t.Frame();
  EXPECT_NEAR(l.view->VerticalNormalizedPosition(), 1, 1e-5);
  EXPECT_EQ(l.t.Problems(), 0) << l.t.Dump();
}

TEST(ScrollView, ContentThatFitsStaysTopAligned) {
  List l;
  l.content->sizeDelta.y = 400;
  l.view->SetVerticalNormalizedPosition(0);
  EXPECT_FLOAT_EQ(l.view->VerticalNormalizedPosition(), 1);
  EXPECT_NEAR(l.content->anchoredPosition.y, 0, 1e-3);
}

TEST(ScrollView, ANotANumberPositionLeavesTheContentWhereItWas) {
  // A caller's 0/0 must not poison the content's offset for good.
  List l;
  l.view->SetVerticalNormalizedPosition(0.5f);
  l.view->SetVerticalNormalizedPosition(std::nanf(""));
  EXPECT_NEAR(l.content->anchoredPosition.y, 50, 1e-3);
  l.view->ScrollBy(std::nanf(""));
  EXPECT_NEAR(l.content->anchoredPosition.y, 50, 1e-3);
  EXPECT_NEAR(l.view->VerticalNormalizedPosition(), 0.5f, 1e-5);
}
