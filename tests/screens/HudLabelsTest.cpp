/*
 * Checks the score and multiplier labels and the spin and speed indicators of the gameplay HUD
 * against a spawned ship and score. Points are added or a key is held, then the label text or the
 * indicator's UIRect anchors are read back. Labels must also catch up on what they missed while
 * switched off, and the indicators must cope with having no ship.
 */
#include <gtest/gtest.h>

#include "ScreensTestSupport.h"
#include "TestEngine.h"
#include "game/screens/SetAnchorForPlayerTorque.h"
#include "game/screens/SetAnchorForPlayerVelocity.h"
#include "game/screens/SetTextScore.h"
#include "game/screens/SetTextScoreMultiplier.h"
#include "platform/render/TextRenderer.h"
#include "platform/ui/UIRect.h"

using namespace testing_support;
using testing_support::TestEngine;

namespace {

TEST(HudLabels, FollowScoreAndMultiplierAndCatchUpWhenReEnabled) {
  TestEngine t;
  SpawnShipAndScore();
  platform::Object* hud = Spawn("UI/GameplayHUD");
  platform::Label* score = LabelAt(hud, "HUD/Score");
  platform::Label* multiplier = LabelAt(hud, "HUD/Multiplier");
  EXPECT_EQ(score->Text(), "0");
  EXPECT_EQ(multiplier->Text(), "1");

  AddPoints(3);
  EXPECT_EQ(score->Text(), "3");

  // The disabled component misses the change from 3 to 7. Enabling it must write the current total
  // by itself, as no further points arrive to prompt it.
  score->GetObject()->Find<zarnock::SetTextScore>()->SetEnabled(false);
  AddPoints(4);
  EXPECT_EQ(score->Text(), "3");
  score->GetObject()->Find<zarnock::SetTextScore>()->SetEnabled(true);
  EXPECT_EQ(score->Text(), "7");

  multiplier->GetObject()->SetActive(false);
  t.Seconds(2.1);  // the avoidance part grows after 2 s with nothing attached
  EXPECT_EQ(multiplier->Text(), "1");
  multiplier->GetObject()->SetActive(true);
  EXPECT_EQ(multiplier->Text(), "2");
}

TEST(HudLabels, WriteAWorldTextToo) {
  TestEngine t;
  SpawnShipAndScore();
  // The object stays inactive until both components are on it, so the renderer is already there
  // when the score text is activated.
  platform::Object* o = testing_support::NewInactive("WorldScore");
  auto* text = o->Add<platform::TextRenderer>();
  o->Add<zarnock::SetTextScore>();
  testing_support::JoinAndActivate(*o);
  AddPoints(12);
  EXPECT_EQ(text->text, "12");
}

TEST(HudIndicators, SpinAnchorFollowsTheShipsTorque) {
  struct Case {
    float torque, x;
  };
  // The expected anchor is 0.5 - torque / 8, held between -0.25 and 1.25: torque 2 gives 0.25, 6
  // gives -0.25, and 40 stays at -0.25.
  for (Case c : {Case{2, 0.25f}, Case{0, 0.5f}, Case{4, 0}, Case{-4, 1}, Case{6, -0.25f}, Case{-6, 1.25f},
                 Case{40, -0.25f}, Case{-40, 1.25f}})
    EXPECT_FLOAT_EQ(zarnock::SetAnchorForPlayerTorque::AnchorFor(c.torque), c.x) << c.torque;
  // Velocity has the opposite sign, 0.5 + v / 8, so -4 gives 0 and 4 gives 1.
  EXPECT_FLOAT_EQ(zarnock::SetAnchorForPlayerVelocity::AnchorFor(-4), 0);
  EXPECT_FLOAT_EQ(zarnock::SetAnchorForPlayerVelocity::AnchorFor(0), 0.5f);
  EXPECT_FLOAT_EQ(zarnock::SetAnchorForPlayerVelocity::AnchorFor(4), 1);
}

TEST(HudIndicators, SitWhereTheStartingShipPutsThem) {
  TestEngine t;
  SpawnShipAndScore();
  platform::Object* hud = Spawn("UI/GameplayHUD");
  t.Frame();
  auto* spin = ObjectAt(hud, "HUD/SpinBar/SpinIndicator")->Find<platform::UIRect>();
  auto* speed = ObjectAt(hud, "HUD/SpeedBar/SpeedIndicator")->Find<platform::UIRect>();
  EXPECT_FLOAT_EQ(spin->anchorFrom.x, 0.25f);  // start torque 2
  EXPECT_FLOAT_EQ(spin->anchorTo.x, 0.25f);
  EXPECT_FLOAT_EQ(spin->anchorFrom.y, 0.5f);
  EXPECT_FLOAT_EQ(speed->anchorFrom.x, 0.5f);
  EXPECT_FLOAT_EQ(speed->anchorFrom.y, 0.5f);  // no vertical speed yet

  t.Key(platform::Key::Up, true);
  t.Seconds(0.5);
  EXPECT_GT(speed->anchorFrom.y, 0.5f);
  EXPECT_FLOAT_EQ(speed->anchorFrom.y, speed->anchorTo.y);
}

TEST(HudIndicators, DoNothingWithoutAShip) {
  TestEngine t;
  platform::Object* hud = Spawn("UI/GameplayHUD");
  auto* spin = ObjectAt(hud, "HUD/SpinBar/SpinIndicator")->Find<platform::UIRect>();
  t.Frames(3);
  // Without a ship the marker stays in the middle, not at the 0.25 that a starting torque of 2
  // would give.
  EXPECT_FLOAT_EQ(spin->anchorFrom.x, 0.5f);
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

}  // namespace
