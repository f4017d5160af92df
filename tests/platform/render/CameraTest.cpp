/*
 * Checks the mapping between pixels and world units, and the rule that picks the primary camera.
 * Pixels count from the bottom-left corner, and the half height fixes the scale: one pixel is 2 *
 * size / screen height world units, on both axes. Each test constructs its TestEngine before
 * making cameras, because screen size, objects and log are reached through it.
 */
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/render/Screen.h"
#include "tests/support/TestEngine.h"

using platform::Camera;
using platform::Object;
using platform::Quat;
using platform::Rect;
using platform::Screen;
using platform::Vec2;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;

namespace {

Camera* MakeCamera(platform::Vec3 position, float size) {
  Object* o = Object::Create("Camera");
  o->SetPosition(position);
  auto* cam = o->Add<Camera>();
  cam->SetHalfHeight(size);
  return cam;
}

TEST(Camera, ScreenToWorldAtSeveralSizesAndAspects) {
  struct Case {
    int w, h;
    float size;
    platform::Vec3 camera;
    Vec2 pixels, world;
  };
  // Fourth case: 12 units over 960 pixels give 0.0125 a pixel; pixel (0, 960) lies (-640, 480)
  // from the centre, so (-8, 6), plus the camera's (10, 2) makes (2, 8).
  const Case cases[] = {
      {1920, 1080, 4.5f, {0, 0, -10}, {960, 540}, {0, 0}},         // centre
      {1920, 1080, 4.5f, {0, 0, -10}, {0, 0}, {-8, -4.5f}},        // bottom-left corner
      {1920, 1080, 4.5f, {0, 0, -10}, {1920, 1080}, {8, 4.5f}},    // top-right corner
      {1280, 960, 6, {10, 2, -10}, {0, 960}, {2, 8}},              // 4:3, moved camera
      {720, 1280, 5, {0, 0, 0}, {720, 0}, {2.8125f, -5}},          // portrait phone
      {640, 360, 5, {-3, 1, 0}, {480, 270}, {-3 + 160 * 10.0f / 360, 1 + 90 * 10.0f / 360}},
  };
  for (const Case& c : cases) {
    TestEngineOptions o;
    o.width = c.w;
    o.height = c.h;
    TestEngine t(o);
    Camera* cam = MakeCamera(c.camera, c.size);
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " size " << c.size);
    Vec2 w = cam->ScreenToWorld(c.pixels);
    EXPECT_NEAR(w.x, c.world.x, 1e-4f);
    EXPECT_NEAR(w.y, c.world.y, 1e-4f);
    Vec2 back = cam->WorldToScreen(w);
    EXPECT_NEAR(back.x, c.pixels.x, 1e-2f);
    EXPECT_NEAR(back.y, c.pixels.y, 1e-2f);
    Rect view = cam->WorldViewRect();
    EXPECT_NEAR(view.height, 2 * c.size, 1e-4f);
    EXPECT_NEAR(view.width, 2 * c.size * c.w / c.h, 1e-3f);
  }
}

TEST(Camera, FollowsScreenResizeAndItsObjectsRotation) {
  TestEngine t;
  Camera* cam = MakeCamera({0, 0, -10}, 5);
  Screen::SetSize(200, 100);
  EXPECT_NEAR(cam->ScreenToWorld({200, 50}).x, 10, 1e-4f);
  // The half height stays 5, so a pixel is now 0.1 units, and the right edge, 50 pixels from the
  // centre, lies at 5 instead of 10.
  Screen::SetSize(100, 100);
  EXPECT_NEAR(cam->ScreenToWorld({100, 50}).x, 5, 1e-4f);

  // Turned 90 degrees: the screen's right edge looks along world +y.
  cam->GetObject()->SetRotation(Quat::Euler(0, 0, 90));
  Vec2 w = cam->ScreenToWorld({100, 50});
  EXPECT_NEAR(w.x, 0, 1e-4f);
  EXPECT_NEAR(w.y, 5, 1e-4f);
  Vec2 s = cam->WorldToScreen({0, 5});
  EXPECT_NEAR(s.x, 100, 1e-3f);
  EXPECT_NEAR(s.y, 50, 1e-3f);
}

TEST(Camera, MainIsTheFirstEnabledCamera) {
  TestEngine t;
  EXPECT_EQ(Camera::Primary(), nullptr);
  Camera* a = MakeCamera({}, 5);
  Camera* b = MakeCamera({}, 5);
  EXPECT_EQ(Camera::Primary(), a);
  a->SetEnabled(false);
  EXPECT_EQ(Camera::Primary(), b);
  a->SetEnabled(true);
  // Enabling a again puts it behind b: first means enabled the longest without a break, not
  // created first.
  EXPECT_EQ(Camera::Primary(), b);
  // Deactivating the object takes its camera out just as disabling the camera does.
  b->GetObject()->SetActive(false);
  EXPECT_EQ(Camera::Primary(), a);
  Object::Destroy(a->GetObject());
  t.Frame();
  EXPECT_EQ(Camera::Primary(), nullptr);
}

TEST(Camera, RejectsSizesThatAreNotPositive) {
  TestEngine t;
  Camera* cam = MakeCamera({}, 3);
  cam->SetHalfHeight(0);
  cam->SetHalfHeight(-2);
  // Both bad sizes leave the earlier 3 in place, and each logs its own error.
  EXPECT_EQ(cam->HalfHeight(), 3);
  EXPECT_EQ(t.log().CountContaining(platform::LogLevel::Error, "above 0"), 2);
}

}  // namespace
