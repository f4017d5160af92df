// The settings panel on the real menu: the keyboard and a finger move the
// volume sliders, and the volumes hold across a restart.

#include "game/screens/SettingsPanel.h"

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "game/gameplay/GameConfig.h"
#include "game/screens/VolumeSlider.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIRect.h"
#include "vantrel/VolumeController.h"

using platform::Key;
using testing_support::TempDir;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;
using vantrel::VolumeController;
using zarnock::SettingsPanel;
using zarnock::VolumeSlider;

namespace {

// Looks in whichever engine is current, so the same helpers serve both engines of the restart
// test, but only while one is alive. Panel and Slider use the result directly, so the name must
// exist.
platform::Object* Find(const char* name) { return platform::Engine::Current()->FindObject(name); }
SettingsPanel* Panel() { return Find("Settings")->GetComponent<SettingsPanel>(); }
VolumeSlider* Slider(const char* name) { return Find(name)->GetComponent<VolumeSlider>(); }

void Tap(TestEngine& t, Key key) {
  t.Key(key, true);
  t.Frame();
  t.Key(key, false);
  t.Frame();
}

// A finger pressed at a fraction of the slider's width, dragged to another.
void Drag(TestEngine& t, const char* slider, float from, float to) {
  platform::Vec3 c[4];
  Find(slider)->GetComponent<platform::UIRect>()->GetWorldCorners(c);
  // Maps a fraction of the width to a point at mid height: 0 is the left edge, 1 the right, and -3
  // lies three widths left of the slider.
  auto at = [&](float f) { return platform::Vec2{c[0].x + (c[2].x - c[0].x) * f, (c[0].y + c[2].y) / 2}; };
  // Each phase gets its own frame, so press, move and release are handled one after another.
  t.Pointer(0, platform::PointerPhase::Down, at(from));
  t.Frame();
  t.Pointer(0, platform::PointerPhase::Move, at(to));
  t.Frame();
  t.Pointer(0, platform::PointerPhase::Up, at(to));
  t.Frame();
}

float MixerDb(const char* parameter) {
  // A starting value far from the expected decibels, so a parameter the mixer does not write fails
  // the comparison instead of matching by chance.
  float db = 1234;
  zarnock::GameConfig::Mixer()->GetFloat(parameter, db);
  return db;
}

TEST(SettingsPanel, KeyboardAndTouchSetVolumesThatSurviveARestart) {
  // Declared outside both blocks, so the folder outlives the first engine. Handing its path to
  // both engines is what lets the second one find the stored volumes.
  TempDir data;
  TestEngineOptions o;
  o.firstScene = "Menu";
  o.dataDir = data.Path();
  {
    TestEngine t(o);
    t.Seconds(1);
    EXPECT_FALSE(Panel()->IsOpen());
    Tap(t, Key::Tab);  // the gear button's shortcut
    ASSERT_TRUE(Panel()->IsOpen());
    EXPECT_EQ(Panel()->Selected(), 0);
    EXPECT_FLOAT_EQ(Slider("MusicSlider")->Value(), 1.0f);

    // Three steps left take 1.0 to 0.7 and one step right brings it to 0.8, so both directions are
    // covered at 0.1 a step.
    for (int i = 0; i < 3; ++i) Tap(t, Key::Left);
    Tap(t, Key::Right);
    EXPECT_FLOAT_EQ(Slider("MusicSlider")->Value(), 0.8f);
    EXPECT_EQ(Find("MusicValue")->GetComponent<platform::Label>()->Text(), "80%");
    Tap(t, Key::Enter);  // covered by the panel: the menu's Play must not start
    EXPECT_EQ(platform::Engine::Current()->ActiveSceneName(), "Menu");

    Tap(t, Key::Down);
    EXPECT_EQ(Panel()->Selected(), 1);
    Drag(t, "SfxSlider", 0.9f, 0.25f);
    EXPECT_NEAR(Slider("SfxSlider")->Value(), 0.25f, 0.011f);
    Drag(t, "SfxSlider", 0.5f, -3.0f);  // dragged past the end
    EXPECT_FLOAT_EQ(Slider("SfxSlider")->Value(), 0.0f);
    // Pressing and releasing at one spot must set the value without any movement. The result is
    // kept, as it may differ slightly from 0.3 and the mixer has to match the slider's own value.
    Drag(t, "SfxSlider", 0.3f, 0.3f);
    const float sfx = Slider("SfxSlider")->Value();

    Tap(t, Key::Escape);  // Back
    EXPECT_FALSE(Panel()->IsOpen());
    EXPECT_NEAR(MixerDb("UserMusicVolume"), VolumeController::GetDecibels(0.8f), 1e-3);
    EXPECT_NEAR(MixerDb("UserSfxVolume"), VolumeController::GetDecibels(sfx), 1e-3);
    EXPECT_EQ(t.Problems(), 0) << t.Dump();
  }
  {
    // The first engine was destroyed at the end of its block, so the volumes checked here have to
    // come from the data folder.
    TestEngine t(o);
    t.Frame();
    EXPECT_FLOAT_EQ(VolumeController::GetUserVolume("Music"), 0.8f);
    EXPECT_NEAR(VolumeController::GetUserVolume("Sfx"), 0.3f, 0.011f);
    EXPECT_NEAR(MixerDb("UserMusicVolume"), VolumeController::GetDecibels(0.8f), 1e-3);
    // Opened by its button this time, where the first run used the keyboard shortcut. The slider
    // must show the restored volume, not its full default.
    Find("SettingsButton")->GetComponent<platform::Button>()->Click();
    t.Frame();
    EXPECT_FLOAT_EQ(Slider("MusicSlider")->Value(), 0.8f);
  }
}

}  // namespace
