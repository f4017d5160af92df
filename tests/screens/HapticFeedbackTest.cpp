// Vibrations in play on the real Gameplay scene: a short pulse when the
// clump loses a part, a long one when the ship goes, none with the setting
// off, and the setting kept in the store and switched in the settings.

#include "game/screens/HapticFeedback.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestEngine.h"
#include "game/gameplay/Explosive.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/Engine.h"
#include "platform/core/Haptics.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "vantrel/KVS.h"

using testing_support::TempDir;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;
using zarnock::HapticFeedback;

namespace {

struct Pulses {
  std::vector<int> ms;
  Pulses() {
    platform::Haptics::SetSink([this](int m) { ms.push_back(m); });
  }
  ~Pulses() { platform::Haptics::SetSink({}); }
};

// A game until the ship holds a part, that part blown off, then the ship.
std::vector<int> PlayAndLose(bool enabled) {
  Pulses pulses;
  TempDir data;
  TestEngineOptions o;
  o.firstScene = "Gameplay";
  o.seed = 3;
  o.dataDir = data.Path();
  TestEngine t(o);
  HapticFeedback::SetEnabled(enabled);
  t.Frame();
  zarnock::Sticky& root = *zarnock::Player::I()->Sticky();
  EXPECT_TRUE(t.RunUntil([&] { return root.NumDescendents() >= 1; }, 60 * 8)) << t.Dump();
  EXPECT_TRUE(pulses.ms.empty()) << "gaining a part is no loss";
  zarnock::Sticky* part = root.DirectChildren().front();
  part->GetObject()->Find<zarnock::Explosive>()->DoTheBoom(part->GetObject()->Position(), nullptr);
  t.Seconds(0.2);
  const size_t afterPart = pulses.ms.size();
  zarnock::Player::I()->Sticky()->onDestroyed.Fire();
  t.Seconds(1);
  EXPECT_EQ(pulses.ms.size() - afterPart, enabled ? 1u : 0u) << "the ship's destruction";
  return pulses.ms;
}

TEST(HapticFeedback, AShortPulseForALostPartALongOneForTheShip) {
  const std::vector<int> on = PlayAndLose(true);
  ASSERT_EQ(on.size(), 2u);
  EXPECT_EQ(on[0], HapticFeedback::PART_LOST_MS);
  EXPECT_EQ(on[1], HapticFeedback::SHIP_DESTROYED_MS);
  EXPECT_GT(on[1], on[0]);
  EXPECT_TRUE(PlayAndLose(false).empty());
}

TEST(HapticFeedback, TheSwitchInTheTouchSettingsIsKeptInTheStore) {
  TempDir data;
  TestEngineOptions o;
  o.firstScene = "Menu";
  o.dataDir = data.Path();
  o.touch = true;
  {
    TestEngine t(o);
    t.Seconds(1);
    EXPECT_TRUE(HapticFeedback::Enabled());  // on by default
    platform::Engine::Current()->FindObject("SettingsButton")->Find<platform::Button>()->Click();
    t.Frame();
    platform::Object* sw = platform::Engine::Current()->FindObject("Switch");
    ASSERT_TRUE(sw && sw->ActiveInTree());
    EXPECT_EQ(sw->FindInSubtree<platform::Label>()->Text(), "ON");
    sw->Find<platform::Button>()->Click();
    EXPECT_EQ(sw->FindInSubtree<platform::Label>()->Text(), "OFF");
    EXPECT_FALSE(HapticFeedback::Enabled());
    EXPECT_EQ(t.Problems(), 0) << t.Dump();
  }
  {
    TestEngine t(o);
    t.Frame();
    EXPECT_FALSE(HapticFeedback::Enabled());
    EXPECT_EQ(vantrel::KVS::GetInt(HapticFeedback::SETTING_KEY, 1), 0);
  }
  o.touch = false;  // the keyboard form has no switch
  TestEngine t(o);
  t.Seconds(1);
  platform::Engine::Current()->FindObject("SettingsButton")->Find<platform::Button>()->Click();
  t.Frame();
  EXPECT_EQ(platform::Engine::Current()->FindObject("Switch"), nullptr);
}

}  // namespace
