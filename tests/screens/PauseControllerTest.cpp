// Pausing a game in play on the real Gameplay scene: keys, leaving the
// window, what stands still, what the sound does, and how it resumes.

#include "game/screens/PauseController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TestEngine.h"
#include "game/gameplay/GameConfig.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Sticky.h"
#include "platform/audio/SoundMixer.h"
#include "platform/core/Presence.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"

using platform::Key;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;
using zarnock::PauseController;

namespace {

TestEngineOptions InPlay() {
  TestEngineOptions o;
  o.firstScene = "Gameplay";
  return o;
}

PauseController* Pauser() {
  return platform::Engine::Current()->FindObject("GameplayHUD")->Find<PauseController>();
}

bool OverlayShown() {
  platform::Object* o = platform::Engine::Current()->FindObject("PauseOverlay");
  return o && o->ActiveInTree();
}

// Key down and key up get a frame each, so one tap costs two frames. The game time expected after
// resuming depends on this.
void Tap(TestEngine& t, Key key) {
  t.Key(key, true);
  t.Frame();
  t.Key(key, false);
  t.Frame();
}

float Param(const char* name) {
  float db = 1234;
  zarnock::GameConfig::Mixer()->ParameterDb(name, db);
  return db;
}

// Counts the fixed steps since the caller's mark and moves the mark to now. Rounding absorbs
// floating-point error: a quotient of 2.9999999 counts as 3, where a plain cast would give 2.
int StepsSince(double& fixedTime) {
  const double now = platform::Engine::Current()->GetClock().fixedTime;
  const int steps = static_cast<int>(std::lround((now - fixedTime) / platform::Time::FixedStep()));
  fixedTime = now;
  return steps;
}

TEST(PauseController, TimeStandsWhilePausedAndResumingAfterTenRealSecondsRunsNoBurst) {
  TestEngine t(InPlay());
  t.Seconds(1);
  Tap(t, Key::P);
  ASSERT_TRUE(Pauser()->Paused());
  EXPECT_TRUE(OverlayShown());
  const double gameTime = platform::Time::GameTimeDouble();
  double fixed = t.engine().GetClock().fixedTime;
  const platform::Vec3 shipAt = zarnock::Player::I()->GetObject()->Position();

  // Ten real seconds away: a stalled frame (a hidden tab) and ten seconds of frames.
  t.engine().RunFrame(10.0);
  t.Seconds(10);
  // Compared exactly, not nearly: nothing may be added to game time, neither by the one long frame
  // nor by the short ones.
  EXPECT_EQ(platform::Time::GameTimeDouble(), gameTime);
  EXPECT_EQ(StepsSince(fixed), 0);
  EXPECT_EQ(zarnock::Player::I()->GetObject()->Position().x, shipAt.x);

  Tap(t, Key::Escape);
  EXPECT_FALSE(Pauser()->Paused());
  EXPECT_FALSE(OverlayShown());
  EXPECT_EQ(platform::Time::TimeScale(), 1.0f);
  // The result is dropped; the call only moves the mark past the frames of the tap, so the loop
  // starts counting from here.
  StepsSince(fixed);
  for (int i = 0; i < 30; ++i) {
    t.Frame();
    // A backlog from the time away would show as several fixed steps in one frame.
    EXPECT_LE(StepsSince(fixed), 1) << "frame " << i << " after resuming";
  }
  // Escape resumes after its frame took its clock step: the tap's second frame, then 30.
  EXPECT_NEAR(platform::Time::GameTimeDouble() - gameTime, 31 / 60.0, 1e-6);
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

TEST(PauseController, LeavingTheWindowPausesAndItStaysPausedOnReturn) {
  struct Case {
    const char* name;
    void (*leave)();
    void (*back)();
  };
  for (const Case& c : {Case{"focus lost", [] { platform::Presence::SetFocused(false); },
                             [] { platform::Presence::SetFocused(true); }},
                        Case{"minimised or tab hidden", [] { platform::Presence::SetVisible(false); },
                             [] { platform::Presence::SetVisible(true); }}}) {
    SCOPED_TRACE(c.name);
    TestEngine t(InPlay());
    t.Seconds(0.5);
    c.leave();
    t.Frame();
    EXPECT_TRUE(Pauser()->Paused());
    c.back();
    t.Seconds(1);
    EXPECT_TRUE(Pauser()->Paused());
    platform::Engine::Current()->FindObject("ResumeButton")->Find<platform::Button>()->Click();
    EXPECT_FALSE(Pauser()->Paused());
  }
}

TEST(PauseController, EffectsAreSilentAndTheMusicLowWhilePaused) {
  TestEngine t(InPlay());
  t.Seconds(0.5);
  EXPECT_EQ(Param(PauseController::PAUSE_SFX_PARAMETER), 0);
  Pauser()->Pause();
  EXPECT_EQ(Param(PauseController::PAUSE_SFX_PARAMETER), platform::SoundMixer::SILENCE_DB);
  EXPECT_EQ(Param(PauseController::PAUSE_MUSIC_PARAMETER), PauseController::PAUSED_MUSIC_DB);
  Pauser()->Resume();
  EXPECT_EQ(Param(PauseController::PAUSE_SFX_PARAMETER), 0);
  EXPECT_EQ(Param(PauseController::PAUSE_MUSIC_PARAMETER), 0);

  // Leaving for the menu from the pause: normal speed and sound there.
  Pauser()->Pause();
  platform::Engine::Current()->FindObject("PauseOverlay")->FindChild("Card")->FindChild("MenuButton")
      ->Find<platform::Button>()->Click();
  ASSERT_TRUE(t.RunUntil([] { return platform::SceneLoader::ActiveSceneName() == "Menu"; }, 10));
  EXPECT_EQ(platform::Time::TimeScale(), 1.0f);
  EXPECT_EQ(Param(PauseController::PAUSE_SFX_PARAMETER), 0);
  EXPECT_EQ(Param(PauseController::PAUSE_MUSIC_PARAMETER), 0);
}

TEST(PauseController, OnlyAGameInPlayPauses) {
  TestEngine t(InPlay());
  t.Seconds(0.5);
  zarnock::Player::I()->Sticky()->onDestroyed.Fire();
  t.Frame();
  Tap(t, Key::P);
  platform::Presence::SetFocused(false);
  t.Frame();
  EXPECT_FALSE(Pauser()->Paused());
  EXPECT_FALSE(OverlayShown());
}

}  // namespace

namespace {

// The game flies sideways: a phone held upright is asked to turn, with the
// game paused under the prompt whatever is pressed; turned, the prompt goes
// and the pause card waits for Resume. Upright again mid-game, it asks again.
// The keyboard form plays upright windows as they are.
TEST(PauseController, AnUprightPhoneIsAskedToTurnWithTheGamePaused) {
  TestEngineOptions o = InPlay();
  o.touch = true;
  o.width = 390;
  o.height = 844;
  TestEngine t(o);
  t.Seconds(1);
  ASSERT_TRUE(Pauser()->AskingToTurn());
  EXPECT_TRUE(Pauser()->Paused());
  EXPECT_EQ(platform::Time::TimeScale(), 0.0f);
  Tap(t, Key::Escape);  // nothing resumes under the prompt
  Pauser()->Resume();
  t.Frame();
  EXPECT_TRUE(Pauser()->Paused());
  EXPECT_TRUE(Pauser()->AskingToTurn());

  platform::Screen::SetSize(844, 390);
  t.Frame();
  EXPECT_FALSE(Pauser()->AskingToTurn());
  EXPECT_TRUE(Pauser()->Paused());
  EXPECT_TRUE(OverlayShown());
  platform::Engine::Current()->FindObject("ResumeButton")->Find<platform::Button>()->Click();
  t.Seconds(1);
  EXPECT_FALSE(Pauser()->Paused());
  EXPECT_EQ(platform::Time::TimeScale(), 1.0f);

  platform::Screen::SetSize(390, 844);
  t.Frame();
  EXPECT_TRUE(Pauser()->AskingToTurn());
  EXPECT_TRUE(Pauser()->Paused());
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

TEST(PauseController, AnUprightWindowPlaysOnWithTheKeyboard) {
  TestEngineOptions o = InPlay();
  o.width = 390;
  o.height = 844;
  TestEngine t(o);
  t.Seconds(1);
  EXPECT_FALSE(Pauser()->AskingToTurn());
  EXPECT_FALSE(Pauser()->Paused());
}

}  // namespace
