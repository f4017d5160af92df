#include "vantrel/CameraRectPositioner2D.h"

#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/render/Camera.h"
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

Rig MakeRig(float z) {
  Object* o = Object::Create("Camera");
  o->SetPosition({0, 0, z});
  auto* cam = o->AddComponent<platform::Camera>();
  auto* pos = o->AddComponent<CameraRectPositioner2D>();
  return {o, cam, pos};
}

}  // namespace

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
    TestEngine te(opts);
    Rig rig = MakeRig(-10);
    rig.positioner->worldRect = Rect{7, -4.5f, 16, 9};
    te.Frame();
    EXPECT_NEAR(rig.camera->OrthographicSize(), c.size, 1e-4f) << c.width << "x" << c.height;
  }
}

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
