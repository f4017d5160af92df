// The gameplay camera frames 16 by 9 units from 3 units behind the ship,
// level with the origin whatever the ship's height.

#include "game/gameplay/GameplayCamera.h"

#include <gtest/gtest.h>

#include "Arena.h"
#include "platform/core/Object.h"
#include "vantrel/CameraRectPositioner2D.h"

using namespace platform;
using testing_support::ArenaEngine;
using testing_support::SpawnAt;

TEST(GameplayCamera, FramesSixteenByNineAheadOfTheShipAndKeepsTheFramingDepth) {
  ArenaEngine t;
  SpawnAt("Fixture/Ship", {10, 3});
  Object* cam = SpawnAt("Fixture/Camera", {0, 0});
  cam->SetPosition({0, 0, -10});
  cam->SetActive(false);
  cam->SetActive(true);  // the framing takes its depth at enable
  t.Frame();
  Rect r = cam->Find<vantrel::CameraRectPositioner2D>()->worldRect;
  EXPECT_NEAR(r.x, 7, 1e-4f);
  EXPECT_NEAR(r.y, -4.5f, 1e-4f);
  EXPECT_NEAR(r.width, 16, 1e-4f);
  EXPECT_NEAR(r.height, 9, 1e-4f);
  EXPECT_NEAR(cam->Position().x, 15, 1e-4f);
  EXPECT_NEAR(cam->Position().y, 0, 1e-4f);
  EXPECT_NEAR(cam->Position().z, -10, 1e-4f);
}
