// Decorative drift: the step is drawn at enable and applied once per frame,
// not per physics step.

#include "game/gameplay/ScoreTrash.h"

#include <cmath>

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"

using namespace platform;
using testing_support::TestEngine;
using zarnock::ScoreTrash;

TEST(ScoreTrash, DrawsItsDriftAndTurnAtEnableAndAppliesThemOncePerFrame) {
  TestEngine t({.content = "gameplay"});
  Random::Seed(7);
  Vec2 u = Random::InUnitDisc();
  float sign = Random::Unit() > 0.5f ? 1.0f : -1.0f;
  float angle = Random::Between(0.04f, 0.06f);

  Object* o = Object::Create("Decor");
  o->SetPosition({1, 2, 0});
  Random::Seed(7);
  auto* trash = o->Add<ScoreTrash>();
  EXPECT_FLOAT_EQ(trash->DriftDirection().x, 0.02f * u.x);
  EXPECT_FLOAT_EQ(trash->DriftDirection().y, 0.02f * u.y);
  EXPECT_NEAR(std::remainder(trash->Rotator().ZAngle() - sign * angle, 360.0f), 0, 1e-4f);

  // 30 frames at 60 per second hold only 25 physics steps.
  t.Frames(30);
  EXPECT_NEAR(o->Position().x, 1 + 30 * 0.02f * u.x, 1e-4f);
  EXPECT_NEAR(o->Position().y, 2 + 30 * 0.02f * u.y, 1e-4f);
  EXPECT_NEAR(std::remainder(o->ZAngle() - 30 * sign * angle, 360.0f), 0, 1e-2f);
}
