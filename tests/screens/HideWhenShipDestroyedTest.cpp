/*
 * Sets off the ship's explosive in the Gameplay scene and checks that the Hull child goes
 * inactive, while the ship's own object keeps its active flag. A few frames later some root object
 * must carry an AnimationHelper, which is how the test recognises the burst.
 */
#include "game/screens/HideWhenShipDestroyed.h"

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Explosive.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/Object.h"
#include "platform/render/ShapeRenderer.h"
#include "vantrel/AnimationHelper.h"

using platform::Object;
using testing_support::TestEngine;

TEST(HideWhenShipDestroyed, TheHullVanishesInTheBlastWhileTheShipObjectStays) {
  TestEngine t({.firstScene = "Gameplay"});
  t.Frame();
  zarnock::Player* ship = zarnock::Player::I();
  ASSERT_NE(ship, nullptr);
  Object* hull = ship->GetObject()->FindChild("Hull");
  ASSERT_NE(hull, nullptr);
  ASSERT_NE(hull->Find<zarnock::HideWhenShipDestroyed>(), nullptr);
  EXPECT_TRUE(hull->ActiveInTree());
  EXPECT_NE(hull->Find<platform::ShapeRenderer>(), nullptr) << "the hull draws the ship";

  ship->Sticky()->GetExplosive()->DoTheBoom(ship->GetObject()->Position(), nullptr);
  // No frame runs between the blast and this check, so the hull has to go inactive within the
  // DoTheBoom call.
  EXPECT_FALSE(hull->ActiveInTree());
  EXPECT_TRUE(ship->GetObject()->ActiveFlag()) << "the ship's object is not removed";
  t.Frames(3);
  bool burst = false;
  for (Object* root : t.engine().RootObjects()) burst |= root->Find<vantrel::AnimationHelper>() != nullptr;
  EXPECT_TRUE(burst) << "an explosion takes the hull's place";
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}
