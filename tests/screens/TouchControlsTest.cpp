#include <gtest/gtest.h>

#include <memory>

#include "ScreensTestSupport.h"
#include "TestEngine.h"
#include "game/gameplay/MobileInputButton.h"
#include "vantrel/VantrelConfig.h"

using namespace screens_test;
using testing_support::TestEngine;

namespace {

int ShownTouchButtons(platform::Object* hud) {
  int shown = 0;
  for (platform::Object* b : ObjectAt(hud, "TouchControls")->Children()) shown += b->ActiveInHierarchy() ? 1 : 0;
  return shown;
}

TEST(TouchControls, ShownOnPhonesOnly) {
  for (bool phone : {false, true}) {
    TestEngine t;
    auto config = std::make_shared<vantrel::VantrelConfig>();
    config->testing.flagOverrides.overridePlatform = phone;
    config->testing.flagOverrides.platform = platform::RuntimePlatform::Android;
    vantrel::VantrelConfig::loadOverride = phone ? config : nullptr;
    SpawnShipAndScore();
    platform::Object* hud = Spawn("UI/GameplayHUD");
    t.Frame();
    EXPECT_EQ(ShownTouchButtons(hud), phone ? 4 : 0) << "phone " << phone;
    EXPECT_EQ(zarnock::MobileInputButton::Active(), phone);
    vantrel::VantrelConfig::loadOverride = nullptr;
  }
}

}  // namespace
