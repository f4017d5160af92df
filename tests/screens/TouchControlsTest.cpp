/*
 * Checks that the touch buttons, the platform flags and the hint wording agree on whether the game
 * runs as a phone. The first test sets the form through the engine's touch option or the library's
 * platform override, then spawns the ship, the score keeper and the HUD and reads them back. The
 * second loads the menu scene with and without touch and reads its hint.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ScreensTestSupport.h"
#include "TestEngine.h"
#include "game/gameplay/MobileInputButton.h"
#include "platform/core/PlatformInfo.h"
#include "vantrel/FlagController.h"
#include "vantrel/VantrelConfig.h"

using namespace testing_support;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;

namespace {

// Counts with ActiveInTree, so a button that is itself active under an inactive parent is not
// counted.
int ShownTouchButtons(platform::Object* hud) {
  int shown = 0;
  for (platform::Object* b : ObjectAt(hud, "TouchControls")->Children()) shown += b->ActiveInTree() ? 1 : 0;
  return shown;
}

// The three ways to be a phone or not: a desktop, a phone (the platform
// pretended through the library's testing override) and a desktop run with
// the touch option. Touch form: buttons shown, touch wording, no "platform_pc".
TEST(TouchControls, ButtonsAndHintsFollowTheDeviceForm) {
  struct Case {
    const char* name;
    bool androidOverride;
    bool touchOption;
    // The expected outcome: true when either of the two switches above is on.
    bool phone;
  };
  for (const Case& c : {Case{"desktop", false, false, false}, Case{"android", true, false, true},
                        Case{"desktop --touch", false, true, true}}) {
    SCOPED_TRACE(c.name);
    TestEngineOptions o;
    o.touch = c.touchOption;
    TestEngine t(o);
    auto config = std::make_shared<vantrel::VantrelConfig>();
    config->testing.flagOverrides.overridePlatform = c.androidOverride;
    config->testing.flagOverrides.platform = platform::PlatformKind::Android;
    // Set before the HUD is spawned, so its objects start under the pretended platform; the other
    // rows install no override at all.
    vantrel::VantrelConfig::loadOverride = c.androidOverride ? config : nullptr;
    // The override does not reach PlatformInfo: the android row expects no touch screen here, yet
    // four buttons below.
    EXPECT_EQ(platform::PlatformInfo::TouchScreen(), c.touchOption);
    SpawnShipAndScore();
    platform::Object* hud = Spawn("UI/GameplayHUD");
    t.Frame();
    EXPECT_EQ(ShownTouchButtons(hud), c.phone ? 4 : 0);
    EXPECT_EQ(zarnock::MobileInputButton::Active(), c.phone);
    EXPECT_EQ(vantrel::FlagController::Check("platform_phone"), c.phone);
    EXPECT_EQ(vantrel::FlagController::Check("platform_pc"), !c.phone && !c.androidOverride);

    ObjectAt(hud, "GameOver")->SetActive(true);
    const std::string hint = LabelAt(hud, "GameOver/Hint")->Text();
    // Comparing with c.phone tests both directions: a phone hint must lack ENTER, a desktop hint
    // must have it.
    EXPECT_EQ(hint.find("ENTER") == std::string::npos, c.phone) << hint;
    EXPECT_EQ(hint.find("tap ") != std::string::npos, c.phone) << hint;
    // The override is static and outlives this engine, so it is cleared before other tests run.
    vantrel::VantrelConfig::loadOverride = nullptr;
  }
}

TEST(TouchControls, MenuHintIsWordedForTheDevice) {
  for (bool touch : {false, true}) {
    TestEngineOptions o;
    o.touch = touch;
    o.firstScene = "Menu";
    TestEngine t(o);
    t.Frame();
    platform::Object* menu = t.engine().FindObject("Menu");
    ASSERT_NE(menu, nullptr);
    const std::string hint = LabelAt(menu, "Hint")->Text();
    EXPECT_EQ(hint.find("tap PLAY") != std::string::npos, touch) << hint;
    EXPECT_EQ(hint.find("hold the buttons") != std::string::npos, touch) << hint;
    EXPECT_EQ(hint.find("WASD") != std::string::npos, !touch) << hint;
  }
}

}  // namespace
