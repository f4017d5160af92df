// The screens played headless on the real content: menu, play, the ship
// destroyed, game over with score and best, again, credits, back to the menu;
// and the best score kept across runs in one data folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Processes.h"
#include "TestEngine.h"
#include "game/gameplay/GameConfig.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/ScoreController.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/Engine.h"
#include "platform/core/Json.h"
#include "platform/core/Object.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "game/screens/KeyboardFocus.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIFacility.h"
#include "platform/ui/UIRect.h"

using platform::Key;
using testing_support::TempDir;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;

namespace {

// Resolves a slash path one name at a time: the first part is looked up in the whole engine, every
// later part as a child of the object found before it. "Menu/Quote" becomes FindObject("Menu"),
// then FindChild("Quote"). A path without a slash is just the first lookup, and a missing part
// ends the walk with null. It needs a current engine, so call it while a TestEngine is alive.
platform::Object* Find(const std::string& path) {
  size_t slash = path.find('/');
  platform::Object* o = platform::Engine::Current()->FindObject(path.substr(0, slash));
  while (o && slash != std::string::npos) {
    size_t next = path.find('/', slash + 1);
    // The last part has no slash after it and takes the rest of the path. For "A/Bc/D" with slash
    // at 1, next is 4 and the part is two characters long, "Bc".
    o = o->FindChild(path.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1));
    slash = next;
  }
  return o;
}

// An object that doesn't exist counts as hidden, so a caller may ask before the screen or scene in
// question is there.
bool Shown(const std::string& path) {
  platform::Object* o = Find(path);
  return o && o->ActiveInTree();
}

// Reads the text whether or not the label is showing. The object and its Label must exist, because
// neither lookup is checked.
std::string LabelText(const std::string& path) { return Find(path)->Find<platform::Label>()->Text(); }

// Press and release get a frame each, so the game sees the key go down and come up as two separate
// changes. Every tap therefore moves the game on by two frames.
void Tap(TestEngine& t, Key key) {
  t.Key(key, true);
  t.Frame();
  t.Key(key, false);
  t.Frame();
}

bool SceneIs(const char* name) { return platform::SceneLoader::ActiveSceneName() == name; }

// Two games are played in one engine run. firstShip and firstScore carry over from the first game
// to the second, to prove that a new ship was made and that the earlier score became the best.
TEST(ScreensFlow, MenuPlayGameOverAgainCreditsAndBackToTheMenu) {
  TestEngineOptions o;
  o.firstScene = "Menu";
  o.seed = 3;
  TestEngine t(o);
  t.Seconds(1);
  ASSERT_TRUE(SceneIs("Menu"));
  EXPECT_EQ(LabelText("Menu/Quote").front(), '"');

  Tap(t, Key::Enter);
  EXPECT_TRUE(SceneIs("Menu"));  // the transition plays first
  ASSERT_TRUE(t.RunUntil([] { return SceneIs("Gameplay"); }, 120));
  // Held as a reference: the next ship may be allocated where this one was.
  platform::Ref<zarnock::Player> firstShip(zarnock::Player::I());
  ASSERT_TRUE(firstShip);

  Tap(t, Key::Enter);  // the game-over buttons are hidden while playing
  Tap(t, Key::Escape);  // Escape in play pauses, and again resumes
  EXPECT_TRUE(Shown("GameplayHUD/PauseOverlay/Card/ResumeButton"));
  EXPECT_EQ(platform::Time::TimeScale(), 0.0f);
  Tap(t, Key::Escape);
  EXPECT_FALSE(Shown("GameplayHUD/PauseOverlay"));
  EXPECT_EQ(platform::Time::TimeScale(), 1.0f);
  t.Seconds(1);
  // The same ship is still flying, so the Enter pressed at the start of play didn't restart the
  // game; a restart puts a new ship here, as the second game below shows.
  EXPECT_EQ(zarnock::Player::I(), firstShip.Get());
  EXPECT_FALSE(Shown("GameplayHUD/GameOver"));

  ASSERT_TRUE(t.RunUntil([] { return zarnock::Player::Destroyed(); }, 150 * 60)) << "the ship survived";
  // Taken at the moment of destruction, to be compared with what the card shows later.
  const int firstScore = zarnock::ScoreController::Score();
  ASSERT_TRUE(t.RunUntil([] { return Shown("GameplayHUD/GameOver/Card/AgainButton"); }, 120));
  t.Seconds(1.5);
  EXPECT_EQ(platform::Time::TimeScale(), 0.0f);
  EXPECT_EQ(LabelText("GameplayHUD/GameOver/Card/ScoreValue"), std::to_string(firstScore));
  // The card shows the best from before this game, still 0, while the stored high score on the
  // next line already includes the game just finished.
  EXPECT_EQ(LabelText("GameplayHUD/GameOver/Card/BestValue"), "0");
  EXPECT_EQ(zarnock::GameConfig::HighScore(), firstScore);

  Tap(t, Key::Enter);
  // There may be no ship for a while between the two games, so the condition first asks for a ship
  // and then for a different one.
  ASSERT_TRUE(t.RunUntil([&] { return zarnock::Player::I() && zarnock::Player::I() != firstShip.Get(); }, 120));
  EXPECT_EQ(platform::Time::TimeScale(), 1.0f);
  EXPECT_FALSE(zarnock::Player::Destroyed());
  t.Seconds(1);

  // Ends the second game at a chosen moment by firing the ship's own event, without waiting for a
  // collision.
  zarnock::Player::I()->Sticky()->onDestroyed.Fire();
  ASSERT_TRUE(t.RunUntil([] { return Shown("GameplayHUD/GameOver/Card/CreditsButton"); }, 120));
  EXPECT_EQ(LabelText("GameplayHUD/GameOver/Card/BestValue"), std::to_string(firstScore));
  // The previous best is shown only if there is one to beat; with a first score of 0 it stays
  // hidden although its label still has a text.
  EXPECT_EQ(Shown("GameplayHUD/GameOver/Card/BestValue"), firstScore > 0);

  Find("GameplayHUD/GameOver/Card/CreditsButton")->Find<platform::Button>()->Click();
  ASSERT_TRUE(t.RunUntil([] { return Shown("GameplayHUD/Credits/Card/BackButton"); }, 60));
  EXPECT_FALSE(Shown("GameplayHUD/GameOver"));
  Tap(t, Key::Escape);  // closes the credits, not the game
  ASSERT_TRUE(t.RunUntil([] { return Shown("GameplayHUD/GameOver/Card/MenuButton"); }, 60));
  EXPECT_FALSE(Shown("GameplayHUD/Credits"));
  EXPECT_TRUE(SceneIs("Gameplay"));

  // With the credits closed, the same key now leaves the game-over screen for the menu.
  Tap(t, Key::Escape);
  ASSERT_TRUE(t.RunUntil([] { return SceneIs("Menu"); }, 120));
  // Game over had stopped time at scale 0; without this reset the menu would inherit the stopped
  // clock.
  EXPECT_EQ(platform::Time::TimeScale(), 1.0f);
  t.Seconds(1);
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

// The root counts as below itself. A null object or a null root gives false, since the walk ends
// before a null could be compared.
bool Below(const platform::Object* o, const platform::Object* root) {
  for (; o; o = o->Parent())
    if (o == root) return true;
  return false;
}

// The more opaque of image and label, scaled by the group: image 0.5, label 1 and group 0.4 give
// 0.4. An empty label draws nothing and counts as 0, as does an element with neither.
float DrawnAlpha(const platform::UIElementBox& e) {
  const float image = e.image ? e.image->DrawColor().a : 0;
  const float label = e.label && !e.label->Text().empty() ? e.label->DrawColor().a : 0;
  return std::max(image, label) * e.groupAlpha;
}

// The moment the ship dies, frame by frame: the HUD goes before anything of
// the game-over screen shows, then the backdrop, the card and everything on
// it fade in as one (nothing on the card more opaque than the card). A first
// game's card shows its score alone, without a previous best of 0.
TEST(ScreensFlow, TheGameOverCardFadesInAsOneOnceTheHudHasGone) {
  for (const bool portrait : {false, true}) {
    SCOPED_TRACE(portrait ? "portrait" : "landscape");
    TestEngineOptions o;
    o.firstScene = "Gameplay";
    o.width = portrait ? 390 : 844;
    o.height = portrait ? 844 : 390;
    TestEngine t(o);
    t.Seconds(1);
    zarnock::Player::I()->Sticky()->onDestroyed.Fire();
    // The three objects are looked up once, before the frames run; the boxes are then matched to
    // them by pointer.
    platform::Object* hud = Find("GameplayHUD/HUD");
    platform::Object* gameOver = Find("GameplayHUD/GameOver");
    platform::Object* card = Find("GameplayHUD/GameOver/Card");
    std::vector<platform::UIElementBox> boxes;
    float lastCard = 0;
    for (int frame = 0; frame < 120; ++frame) {
      t.Frame();
      platform::UIFacility::Current()->LaidOut(boxes);
      // A card alpha of -1 means the card was not laid out in this frame, which differs from a
      // card laid out at alpha 0.
      float hudAlpha = 0, screenAlpha = 0, cardAlpha = -1;
      for (const auto& e : boxes) {
        const float a = DrawnAlpha(e);
        if (Below(e.object, hud)) hudAlpha = std::max(hudAlpha, a);
        if (Below(e.object, gameOver)) screenAlpha = std::max(screenAlpha, a);
        // How far the card has faded in (its own colour is a little translucent).
        if (e.object == card) cardAlpha = a / e.image->color.a;
      }
      if (hudAlpha > 0.01f) { EXPECT_LE(screenAlpha, 0.01f) << "frame " << frame << ": the game-over screen over the HUD"; }
      if (cardAlpha < 0) continue;
      for (const auto& e : boxes) {
        // The card itself is left out and its contents are held against its progress, not its
        // drawn alpha. With a card colour of alpha 0.9 fully faded in, progress is 1, so an opaque
        // label on it passes.
        if (e.object != card && Below(e.object, card)) {
          EXPECT_LE(DrawnAlpha(e), cardAlpha + 1e-4f) << "frame " << frame << ": " << e.object->Name() << " before its card";
        }
      }
      EXPECT_GE(cardAlpha, lastCard - 1e-4f) << "frame " << frame;
      lastCard = cardAlpha;
    }
    // Also catches a card that didn't appear at all, because lastCard would still be 0.
    EXPECT_GT(lastCard, 0.9f);
    EXPECT_FALSE(Shown("GameplayHUD/GameOver/Card/BestValue"));
    EXPECT_FALSE(Shown("GameplayHUD/GameOver/Card/BestCaption"));
    EXPECT_EQ(Find("GameplayHUD/GameOver/Card/ScoreValue")->Find<platform::UIRect>()->anchorOffset.x, 0);
    EXPECT_EQ(t.Problems(), 0) << t.Dump();
  }
}

// Name of the button that has the keyboard ring, or an empty string if none has. The menu's root
// is asked first, then the game's; a root that isn't in the current scene is skipped.
std::string Ringed() {
  for (const char* root : {"Menu", "GameplayHUD"}) {
    platform::Object* o = Find(root);
    auto* focus = o ? o->Find<zarnock::KeyboardFocus>() : nullptr;
    if (focus && focus->Focused()) return focus->Focused()->GetObject()->Name();
  }
  return "";
}

// With the keyboard alone: Tab and the arrows ring every button of the
// menu, the scores board, the game-over card and the credits, Enter presses
// the ringed one, Escape goes back, and Up/Down scroll the credits.
TEST(ScreensFlow, TheKeyboardAloneOpensScoresAndCreditsAndComesBack) {
  TestEngineOptions o;
  o.firstScene = "Menu";
  TestEngine t(o);
  t.Seconds(1);
  EXPECT_EQ(Ringed(), "");
  Tap(t, Key::Tab);
  EXPECT_EQ(Ringed(), "PlayButton");  // the ring starts on what Enter plays
  Tap(t, Key::Down);
  EXPECT_EQ(Ringed(), "ScoresButton");
  Tap(t, Key::Enter);
  t.Seconds(0.5);
  ASSERT_TRUE(Shown("Menu/Scores/Panel/Card/BackButton"));
  EXPECT_EQ(Ringed(), "BackButton");  // the ring follows onto the board
  Tap(t, Key::Escape);
  t.Seconds(0.5);
  EXPECT_FALSE(Shown("Menu/Scores/Panel"));
  Tap(t, Key::Tab);  // on past PLAY and SCORES, round to the gear at the top
  EXPECT_NE(Ringed(), "");
  // The cap of eight taps keeps the loop from running on if the ring doesn't reach PLAY; the
  // assertion after it then reports where the ring stopped.
  for (int i = 0; i < 8 && Ringed() != "PlayButton"; ++i) Tap(t, Key::Tab);
  ASSERT_EQ(Ringed(), "PlayButton");
  Tap(t, Key::Enter);
  ASSERT_TRUE(t.RunUntil([] { return SceneIs("Gameplay"); }, 120));

  t.Seconds(1);
  zarnock::Player::I()->Sticky()->onDestroyed.Fire();
  ASSERT_TRUE(t.RunUntil([] { return Shown("GameplayHUD/GameOver/Card/CreditsButton"); }, 120));
  t.Seconds(1);
  Tap(t, Key::Tab);
  EXPECT_EQ(Ringed(), "AgainButton");
  Tap(t, Key::Down);
  Tap(t, Key::Right);
  EXPECT_EQ(Ringed(), "CreditsButton");
  Tap(t, Key::Enter);
  ASSERT_TRUE(t.RunUntil([] { return Shown("GameplayHUD/Credits/Card/BackButton"); }, 60));
  auto* credits = Find("GameplayHUD/Credits/Card/Scroll")->Find<platform::ScrollView>();
  // A fraction of 1 is the top of the credits, and scrolling down lowers it.
  EXPECT_FLOAT_EQ(credits->ScrollFraction(), 1.0f);
  Tap(t, Key::Down);
  Tap(t, Key::Down);
  const float scrolled = credits->ScrollFraction();
  EXPECT_LT(scrolled, 1.0f);
  Tap(t, Key::Up);
  EXPECT_GT(credits->ScrollFraction(), scrolled);
  Tap(t, Key::Escape);
  ASSERT_TRUE(t.RunUntil([] { return Shown("GameplayHUD/GameOver/Card/MenuButton"); }, 60));
  EXPECT_TRUE(SceneIs("Gameplay"));
  Tap(t, Key::Tab);
  Tap(t, Key::Down);  // the ring back on the card's buttons
  EXPECT_EQ(Ringed(), "MenuButton");
  // Space presses the ringed button just as Enter did above.
  Tap(t, Key::Space);
  ASSERT_TRUE(t.RunUntil([] { return SceneIs("Menu"); }, 120));
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

TEST(ScreensFlow, TheBestScoreOutlivesTheRun) {
  // Declared outside the loop so that both engines, one after the other, use the same folder.
  TempDir data;
  for (int run = 0; run < 2; ++run) {
    TestEngineOptions o;
    o.firstScene = "Gameplay";
    o.dataDir = data.Path();
    TestEngine t(o);
    t.Frame();
    // Thirty points in the first run and ten in the second: the lower second score must leave the
    // best at 30.
    for (int i = 0; i < (run == 0 ? 30 : 10); ++i) zarnock::ScoreController::AddPointsForShootingSomething(false);
    const int score = zarnock::ScoreController::Score();
    zarnock::Player::I()->Sticky()->onDestroyed.Fire();
    ASSERT_TRUE(t.RunUntil([] { return Shown("GameplayHUD/GameOver"); }, 120));
    EXPECT_EQ(LabelText("GameplayHUD/GameOver/Card/ScoreValue"), std::to_string(score));
    if (run == 0) {
      EXPECT_EQ(LabelText("GameplayHUD/GameOver/Card/BestValue"), "0");
      EXPECT_EQ(zarnock::GameConfig::HighScore(), score);
    } else {
      EXPECT_EQ(LabelText("GameplayHUD/GameOver/Card/BestValue"), "30");
      EXPECT_EQ(zarnock::GameConfig::HighScore(), 30);
    }
  }
}

std::string RunGame(const std::string& args) { return testing_support::RunZarnock("--headless " + args).out; }

TEST(ScreensFlow, EnterOnTheMenuStartsTheHeadlessGame) {
  TempDir dir;
  {
    // The inner block closes the stream, so the whole input is on disk before the game process
    // reads it.
    std::ofstream f(dir.File("enter.jsonl"));
    f << R"({"t":1.0,"key":"Enter","down":true})" << "\n" << R"({"t":1.1,"key":"Enter","down":false})" << "\n";
  }
  std::string out = RunGame("--seconds 5 --input " + dir.File("enter.jsonl") + " --data-dir " + dir.Path());
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(platform::Json::parse(out)["scene"], "Gameplay") << out;

  // The same run without input stays on the menu, which shows that it was the Enter key that
  // started the game.
  out = RunGame("--seconds 5 --data-dir " + dir.Path());
  EXPECT_EQ(platform::Json::parse(out)["scene"], "Menu") << out;
}

TEST(ScreensFlow, TwoHeadlessGamesInOneDataFolderKeepTheBest) {
  TempDir data;
  // Both processes get the same seed and folder, so they share nothing but what the first leaves
  // on disk.
  const std::string args = "--scene Gameplay --seconds 120 --seed 3 --data-dir " + data.Path();
  platform::Json first = platform::Json::parse(RunGame(args));
  ASSERT_TRUE(first["shipDestroyed"].get<bool>()) << first.dump();
  ASSERT_GT(first["score"].get<int>(), 0);
  EXPECT_EQ(first["highScore"], first["score"]);
  platform::Json second = platform::Json::parse(RunGame(args));
  EXPECT_EQ(second["highScore"], first["highScore"]) << second.dump();
}

}  // namespace
