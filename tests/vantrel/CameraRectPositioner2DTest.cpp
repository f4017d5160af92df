/*
 * Checks how CameraRectPositioner2D sizes and places a camera so that worldRect fits the screen,
 * or fits the part of it covered by a UIRect. The rigs are set up first and a frame then applies
 * the result, so expectations are read only after stepping the engine. The same 16 by 9 rectangle,
 * centred on (15, 0), is used throughout.
 */
#include "vantrel/CameraRectPositioner2D.h"

#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIRect.h"
#include "tests/support/TestEngine.h"

using platform::Object;
using platform::Rect;
using platform::Vec3;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;
using vantrel::CameraRectPositioner2D;

namespace {

struct Rig {
  Object* object;
  platform::Camera* camera;
  CameraRectPositioner2D* positioner;
};

// The position is set before the positioner is added, because the depth it has when enabled is the
// one it keeps.
Rig MakeRig(float z) {
  Object* o = Object::Create("Camera");
  o->SetPosition({0, 0, z});
  auto* cam = o->Add<platform::Camera>();
  auto* pos = o->Add<CameraRectPositioner2D>();
  return {o, cam, pos};
}

}  // namespace

// The half height must cover half the rectangle's height, 4.5, and half its width times
// height/width of the screen. At 1024x768 that is 8 * 0.75 = 6, and at 1080x1920 it is 8 * 1.778 =
// 14.22. At 2560x1080 the width needs only 3.375, so 4.5 wins.
TEST(CameraRectPositioner2D, FullScreenSizeIsDecidedByTheTighterAxis) {
  struct Case {
    int width, height;
    float size;
  };
  const Case cases[] = {{1920, 1080, 4.5f}, {1024, 768, 6.0f}, {1080, 1920, 14.222222f}, {2560, 1080, 4.5f}};
  for (const auto& c : cases) {
    TestEngineOptions opts;
    opts.width = c.width;
    opts.height = c.height;
    // The screen size is fixed when the engine is built, so each case needs its own.
    TestEngine te(opts);
    Rig rig = MakeRig(-10);
    rig.positioner->worldRect = Rect{7, -4.5f, 16, 9};
    te.Frame();
    EXPECT_NEAR(rig.camera->HalfHeight(), c.size, 1e-4f) << c.width << "x" << c.height;
  }
}

// The centre (15, 0) plus the offset (1, -2) gives (16, -2), and the depth is -10 + 3 = -7.
TEST(CameraRectPositioner2D, CentresOnTheRectanglePlusOffsetAtTheEnableDepth) {
  TestEngine te;
  Rig rig = MakeRig(-10);
  rig.positioner->worldRect = Rect{7, -4.5f, 16, 9};
  rig.positioner->extraOffset = Vec3{1, -2, 3};
  te.Frame();
  EXPECT_EQ(rig.object->Position(), (Vec3{16, -2, -7}));
  // Moving in depth while enabled has no lasting effect.
  rig.object->SetPosition({0, 0, 50});
  te.Frame();
  EXPECT_EQ(rig.object->Position(), (Vec3{16, -2, -7}));
}

namespace {

// Makes a rectangle under its own new UIRoot. With no extra size, it covers just the share of the
// screen given by the anchors, from 0 to 1 on each axis.
platform::UIRect* ScreenRect(platform::Vec2 anchorFrom, platform::Vec2 anchorTo) {
  Object* canvas = Object::Create("UIRoot");
  canvas->Add<platform::UIRoot>();
  Object* area = Object::Create("PlayArea");
  area->SetParent(canvas);
  auto* rect = area->Add<platform::UIRect>();
  rect->SetAnchors(anchorFrom, anchorTo);
  rect->sizeExtra = {0, 0};
  return rect;
}

}  // namespace

// A rectangle over the whole screen is centred on it, so it must neither change the size nor shift
// the camera.
TEST(CameraRectPositioner2D, FullScreenUIRectMatchesNoUIRect) {
  TestEngineOptions opts;
  opts.width = 1920;
  opts.height = 1080;
  TestEngine te(opts);
  Rig plain = MakeRig(-10);
  Rig framed = MakeRig(-10);
  framed.positioner->uiRect = ScreenRect({0, 0}, {1, 1});
  for (Rig* r : {&plain, &framed}) {
    r->positioner->worldRect = Rect{7, -4.5f, 16, 9};
    r->positioner->extraOffset = Vec3{0, 1, 0};
  }
  te.Frames(2);
  EXPECT_NEAR(framed.camera->HalfHeight(), plain.camera->HalfHeight(), 1e-4f);
  EXPECT_NEAR(framed.object->Position().x, plain.object->Position().x, 1e-4f);
  EXPECT_NEAR(framed.object->Position().y, plain.object->Position().y, 1e-4f);
  EXPECT_EQ(framed.object->Position().z, plain.object->Position().z);
}

TEST(CameraRectPositioner2D, APartialUIRectSetsTheSizeAndShiftsByItsReferenceCentre) {
  TestEngineOptions opts;
  opts.width = 1920;
  opts.height = 1080;
  TestEngine te(opts);
  Rig rig = MakeRig(-10);
  // The right half of the screen, below a 20% top bar.
  platform::UIRect* area = ScreenRect({0.5f, 0}, {1, 0.8f});
  rig.positioner->uiRect = area;
  rig.positioner->worldRect = Rect{7, -4.5f, 16, 9};
  rig.positioner->extraOffset = Vec3{0, 0, 2};
  te.Frames(2);
  // In the reference pose (size 5: 17.78 by 10 units) the rectangle spans
  // x 0..8.89 and y -5..3: 8.89 units for the 16 the width needs, and the
  // tighter axis decides the size.
  const float refWidth = 5.0f * 16 / 9;
  // The width asks for 5 / (8.89 / 16) = 9 and the height for 5 / (8 / 9) = 5.625, so the half
  // height is 9.
  EXPECT_NEAR(rig.camera->HalfHeight(), std::max(5 / (refWidth / 16), 5 / (8.0f / 9)), 1e-3f);
  // Its centre (4.44, -1) in those units is subtracted as it is.
  EXPECT_NEAR(rig.object->Position().x, 15 - refWidth / 2, 1e-3f);
  // Subtracting the centre's y of -1 from the rectangle's 0 moves the camera up to 1; the x is 15
  // - 4.44 = 10.56.
  EXPECT_NEAR(rig.object->Position().y, 0 + 1, 1e-3f);
  EXPECT_EQ(rig.object->Position().z, -8);
}
