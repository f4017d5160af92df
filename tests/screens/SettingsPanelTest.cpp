// The settings panel on the real menu: the keyboard and a finger move the
// volume sliders, and the volumes hold across a restart.

#include "game/screens/SettingsPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "game/gameplay/GameConfig.h"
#include "game/screens/OnlineScoresCard.h"
#include "game/screens/OnlineSettings.h"
#include "game/screens/VolumeSlider.h"
#include "platform/audio/SoundMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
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

platform::Object* Find(const char* name) { return platform::Engine::Current()->FindObject(name); }
SettingsPanel* Panel() { return Find("Settings")->Find<SettingsPanel>(); }
VolumeSlider* Slider(const char* name) { return Find(name)->Find<VolumeSlider>(); }

void Tap(TestEngine& t, Key key) {
  t.Key(key, true);
  t.Frame();
  t.Key(key, false);
  t.Frame();
}

// A finger pressed at a fraction of the slider's track, dragged to another.
void Drag(TestEngine& t, const char* slider, float from, float to) {
  platform::Vec3 c[4];
  Find(slider)->FindChild("Track")->Find<platform::UIRect>()->GetWorldCorners(c);
  auto at = [&](float f) { return platform::Vec2{c[0].x + (c[2].x - c[0].x) * f, (c[0].y + c[2].y) / 2}; };
  t.Pointer(0, platform::PointerPhase::Down, at(from));
  t.Frame();
  t.Pointer(0, platform::PointerPhase::Move, at(to));
  t.Frame();
  t.Pointer(0, platform::PointerPhase::Up, at(to));
  t.Frame();
}

float MixerDb(const char* parameter) {
  float db = 1234;
  zarnock::GameConfig::Mixer()->ParameterDb(parameter, db);
  return db;
}

TEST(SettingsPanel, KeyboardAndTouchSetVolumesThatSurviveARestart) {
  TempDir data;
  TestEngineOptions o;
  o.firstScene = "Menu";
  o.dataDir = data.Path();
  {
    TestEngine t(o);
    t.Seconds(1);
    EXPECT_FALSE(Panel()->IsOpen());
    Tap(t, Key::Tab);  // the ring on PLAY, up to the gear, pressed
    Tap(t, Key::Up);
    Tap(t, Key::Enter);
    ASSERT_TRUE(Panel()->IsOpen());
    EXPECT_EQ(Panel()->Selected(), 0);
    EXPECT_FLOAT_EQ(Slider("MusicSlider")->Value(), 1.0f);

    for (int i = 0; i < 3; ++i) Tap(t, Key::Left);
    Tap(t, Key::Right);
    EXPECT_FLOAT_EQ(Slider("MusicSlider")->Value(), 0.8f);
    EXPECT_EQ(Find("MusicValue")->Find<platform::Label>()->Text(), "80%");
    EXPECT_EQ(platform::Engine::Current()->ActiveSceneName(), "Menu");

    Tap(t, Key::Down);
    EXPECT_EQ(Panel()->Selected(), 1);
    Drag(t, "SfxSlider", 0.9f, 0.25f);
    EXPECT_NEAR(Slider("SfxSlider")->Value(), 0.25f, 0.011f);
    Drag(t, "SfxSlider", 0.5f, -3.0f);  // dragged past the end
    EXPECT_FLOAT_EQ(Slider("SfxSlider")->Value(), 0.0f);
    Drag(t, "SfxSlider", 0.3f, 0.3f);
    const float sfx = Slider("SfxSlider")->Value();

    Tap(t, Key::Escape);  // Back
    EXPECT_FALSE(Panel()->IsOpen());
    EXPECT_NEAR(MixerDb("UserMusicVolume"), VolumeController::GetDecibels(0.8f), 1e-3);
    EXPECT_NEAR(MixerDb("UserSfxVolume"), VolumeController::GetDecibels(sfx), 1e-3);
    EXPECT_EQ(t.Problems(), 0) << t.Dump();
  }
  {
    TestEngine t(o);
    t.Frame();
    EXPECT_FLOAT_EQ(VolumeController::GetUserVolume("Music"), 0.8f);
    EXPECT_NEAR(VolumeController::GetUserVolume("Sfx"), 0.3f, 0.011f);
    EXPECT_NEAR(MixerDb("UserMusicVolume"), VolumeController::GetDecibels(0.8f), 1e-3);
    Find("SettingsButton")->Find<platform::Button>()->Click();
    t.Frame();
    EXPECT_FLOAT_EQ(Slider("MusicSlider")->Value(), 0.8f);
  }
}

// A press anywhere on the knob or the track takes the slider, at every
// value and size, with the mouse and a finger: the value goes to the press
// (the knob's centre stays where it is), and a drag from there moves it.
TEST(SettingsPanel, APressAnywhereOnKnobOrTrackTakesTheSlider) {
  struct Press {
    const char* where;
    float knobX, knobY;  // offset from the knob's centre, in knob sizes (track presses: 0)
    float trackX;        // fraction of the track (knob presses: -1)
  };
  const Press presses[] = {
      {"knob centre", 0, 0, -1},       {"knob left edge", -0.45f, 0, -1}, {"knob right edge", 0.45f, 0, -1},
      {"knob top", 0, 0.45f, -1},      {"knob bottom", 0, -0.45f, -1},    {"knob corner", 0.4f, -0.4f, -1},
      {"track start", 0, 0, 0.02f},    {"track middle", 0, 0, 0.5f},      {"track end", 0, 0, 0.98f},
  };
  for (const platform::Vec2 size : {platform::Vec2{390, 844}, platform::Vec2{844, 390}, platform::Vec2{1280, 720}}) {
    TempDir data;
    TestEngineOptions o;
    o.firstScene = "Menu";
    o.dataDir = data.Path();
    o.width = static_cast<int>(size.x);
    o.height = static_cast<int>(size.y);
    TestEngine t(o);
    t.Seconds(1);
    Find("SettingsButton")->Find<platform::Button>()->Click();
    t.Frame();
    ASSERT_TRUE(Panel()->IsOpen());
    VolumeSlider* slider = Slider("MusicSlider");
    platform::Object* knob = Find("MusicSlider")->FindChild("Track")->FindChild("Handle");
    for (const float value : {0.0f, 0.5f, 1.0f}) {
      for (const Press& p : presses) {
        for (const int pointer : {-1, 0}) {
          SCOPED_TRACE(std::string(p.where) + " at " + std::to_string(value) + ", pointer " + std::to_string(pointer) +
                       ", " + std::to_string(o.width) + "x" + std::to_string(o.height));
          slider->SetValue(value, false);
          t.Frame();
          platform::Vec3 k[4], tr[4];
          knob->Find<platform::UIRect>()->GetWorldCorners(k);
          Find("MusicSlider")->FindChild("Track")->Find<platform::UIRect>()->GetWorldCorners(tr);
          const float kw = k[2].x - k[0].x, kh = k[2].y - k[0].y;
          const platform::Vec2 at = p.trackX >= 0
                                        ? platform::Vec2{tr[0].x + (tr[2].x - tr[0].x) * p.trackX, (tr[0].y + tr[2].y) / 2}
                                        : platform::Vec2{(k[0].x + k[2].x) / 2 + p.knobX * kw, (k[0].y + k[2].y) / 2 + p.knobY * kh};
          const float expected = std::clamp(std::round((at.x - tr[0].x) / (tr[2].x - tr[0].x) * 100) / 100, 0.0f, 1.0f);
          const platform::Vec2 target{tr[0].x + (tr[2].x - tr[0].x) * 0.3f, at.y};
          t.Pointer(pointer, platform::PointerPhase::Down, at);
          t.Frame();
          EXPECT_NEAR(slider->Value(), expected, 0.011f);
          t.Pointer(pointer, platform::PointerPhase::Move, target);
          t.Frame();
          EXPECT_NEAR(slider->Value(), 0.3f, 0.011f) << "the press did not take the slider";
          t.Pointer(pointer, platform::PointerPhase::Up, target);
          t.Frame();
        }
      }
    }
    EXPECT_EQ(t.Problems(), 0) << t.Dump();
  }
}

// What the ONLINE card hands on, as the application's account keeps it.
class FakeOnlineSettings : public zarnock::OnlineSettings {
 public:
  std::string name = "Old Name", server = "http://127.0.0.1:9";
  std::vector<std::string> kept;
  std::string Name() const override { return name; }
  std::string Server() const override { return server; }
  bool ServerChosen() const override { return true; }
  bool CheckServer(std::string& s, std::string& why) const override {
    if (s.empty() || s.rfind("http://", 0) == 0) return true;
    why = "an address like http://127.0.0.1:8080";
    return false;
  }
  bool SetName(const std::string& n, std::string&) override {
    kept.push_back("name " + n);
    name = n;
    return true;
  }
  bool SetServer(const std::string& s, std::string&) override {
    kept.push_back("server " + s);
    server = s;
    return true;
  }
};

// The ONLINE card by keyboard: Tab and Enter reach the name field, typed
// keys stay the field's (W moves no slider, Escape cancels the edit rather
// than closing the card), and a name the service would refuse is refused
// on the card and kept nowhere.
TEST(SettingsPanel, TheOnlineCardTakesATypedNameAndRefusesABadOne) {
  TempDir data;
  TestEngineOptions o;
  o.firstScene = "Menu";
  o.dataDir = data.Path();
  FakeOnlineSettings account;
  zarnock::OnlineSettings::Install(&account);
  {
    TestEngine t(o);
    t.Seconds(1);
    EXPECT_EQ(Find("OnlineButton"), nullptr);  // made when the settings first open
    Find("SettingsButton")->Find<platform::Button>()->Click();
    t.Frame();
    ASSERT_TRUE(Panel()->IsOpen());
    ASSERT_NE(Find("OnlineButton"), nullptr);
    Find("OnlineButton")->Find<platform::Button>()->Click();
    t.Frame();
    platform::Object* online = Find("OnlineButton")->Parent();
    auto* card = online->Find<zarnock::OnlineScoresCard>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->IsOpen());
    auto* name = Find("NameField")->Find<platform::TextField>();
    auto* message = online->FindChild("Screen")->FindChild("Card")->FindChild("Message")->Find<platform::Label>();
    EXPECT_EQ(name->Text(), "Old Name");
    EXPECT_EQ(Find("ServerField")->Find<platform::TextField>()->Text(), "http://127.0.0.1:9");

    Tap(t, Key::Tab);  // the ring on the name field
    Tap(t, Key::Enter);
    ASSERT_TRUE(name->Editing());
    for (int i = 0; i < 8; ++i) Tap(t, Key::Backspace);  // "Old Name" gone
    const float music = Slider("MusicSlider")->Value();
    t.Text("<b>");
    Tap(t, Key::W);  // typed, not a slider's key
    Tap(t, Key::Enter);
    EXPECT_TRUE(name->Editing());
    EXPECT_EQ(message->Text(), "only letters, digits, spaces and .,'-_!?:()&#+");
    EXPECT_TRUE(account.kept.empty());
    Tap(t, Key::Escape);  // cancels the edit only
    EXPECT_FALSE(name->Editing());
    EXPECT_TRUE(card->IsOpen());
    EXPECT_EQ(name->Text(), "Old Name");

    Tap(t, Key::Enter);  // the ring is still on the field
    ASSERT_TRUE(name->Editing());
    for (int i = 0; i < 8; ++i) Tap(t, Key::Backspace);
    t.Text("  Ada Lovelace ");
    Tap(t, Key::Enter);
    EXPECT_EQ(account.kept, std::vector<std::string>{"name Ada Lovelace"});
    EXPECT_EQ(name->Text(), "Ada Lovelace");
    EXPECT_EQ(message->Text(), "");
    EXPECT_FLOAT_EQ(Slider("MusicSlider")->Value(), music);

    Tap(t, Key::Escape);  // BACK: the settings card again
    EXPECT_FALSE(card->IsOpen());
    EXPECT_TRUE(Panel()->IsOpen());
    Tap(t, Key::Escape);
    EXPECT_FALSE(Panel()->IsOpen());
    EXPECT_EQ(t.Problems(), 0) << t.Dump();
  }
  zarnock::OnlineSettings::Install(nullptr);
}

}  // namespace
