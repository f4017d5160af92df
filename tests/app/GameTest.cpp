// A game stands alone: the same game seed and the same input give the same
// game whatever the run did before it, its recording replays alone to its
// summary, and a recording edited in its frames or its claims does not.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GameRecorder.h"
#include "GameReplay.h"
#include "GameWatcher.h"
#include "Recording.h"
#include "TestEngine.h"
#include "game/gameplay/GameConfig.h"
#include "game/gameplay/GameSession.h"
#include "game/gameplay/GameStart.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Sticky.h"
#include "game/gameplay/ScoresBoard.h"
#include "game/screens/ScoresPanel.h"
#include "platform/core/Object.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIRect.h"
#include "platform/core/Files.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/render/Screen.h"

using platform::Key;
using platform::PointerPhase;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;
using zarnock::GameRecorder;
using zarnock::GameStart;
using zarnock::Recording;
using zarnock::ReplayOutcome;

namespace {

constexpr uint64_t GAME_SEED = 4242;
constexpr int GAME_FRAMES = 60 * 40;

// The input of the game under test, by its frame: the ship climbs, dives
// and spins, so that its course depends on every draw and contact.
struct Press {
  int frame;
  Key key;
  bool down;
};
const Press STEERING[] = {{40, Key::Up, true},     {100, Key::Up, false},   {130, Key::Left, true},
                          {190, Key::Left, false}, {260, Key::Down, true},  {330, Key::Down, false},
                          {400, Key::Right, true}, {520, Key::Right, false}, {600, Key::Up, true},
                          {640, Key::Up, false},   {900, Key::Down, true},  {980, Key::Down, false},
                          {1200, Key::Left, true}, {1300, Key::Left, false}};

class GameRun {
 public:
  explicit GameRun(TestEngineOptions o) : _t(o), _recorder("content", false, false) {}
  TestEngine& t() { return _t; }
  GameRecorder& recorder() { return _recorder; }
  void Frame() {
    _t.Frame();
    _recorder.AfterFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Tap(Key key) {
    _t.Key(key, true);
    Frame();
    _t.Key(key, false);
    Frame();
  }
  /// A game of the run's own seeds, steered by a pattern of its own, for `frames`.
  void PlayAnother(int frames, int pattern) {
    platform::SceneLoader::Load(GameStart::SCENE);
    for (int f = 0; f < frames; ++f) {
      const Key keys[] = {Key::Up, Key::Down, Key::Left, Key::Right};
      if (f % 45 == 0) _t.Key(keys[(f / 45 + pattern) % 4], true);
      if (f % 45 == 30) _t.Key(keys[(f / 45 + pattern) % 4], false);
      Frame();
    }
    for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right}) _t.Key(k, false);
    Frame();
  }

 private:
  TestEngine _t;
  GameRecorder _recorder;
};

// The game under test, begun by a scene load now (or already begun by the
// run's first frame); its recording and how it ended.
struct Played {
  Recording recording;
  nlohmann::ordered_json summary;
};
Played PlayTheGame(GameRun& run, bool loaded, bool close = true) {
  GameStart::FixNextSeed(GAME_SEED);
  if (!loaded) platform::SceneLoader::Load(GameStart::SCENE);
  size_t next = 0;
  for (int f = 1; f <= GAME_FRAMES; ++f) {
    // Applied by the input step of game frame f.
    for (; next < std::size(STEERING) && STEERING[next].frame == f; ++next) run.t().Key(STEERING[next].key, STEERING[next].down);
    run.Frame();
    if (f == 1) { EXPECT_EQ(GameStart::Seed(), GAME_SEED); }
  }
  Played p;
  zarnock::GameSession* session = zarnock::GameSession::Current();
  EXPECT_TRUE(session);
  if (session) p.summary = zarnock::GameResult::Of(*session).ToJson();
  if (close) run.recorder().Close();
  p.recording = run.recorder().Game();
  return p;
}

zarnock::ReplayOptions Options() {
  zarnock::ReplayOptions o;
  o.contentDir = testing_support::ContentPath();
  o.contentVersion = "content";  // the recorder's above
  return o;
}

struct History {
  const char* what;
  const char* firstScene;
  std::function<void(GameRun&)> before;
};

const History HISTORIES[] = {
    {"the first scene of the run", "Gameplay", nullptr},
    {"after two seconds on the menu, clicked and keyed", "Menu",
     [](GameRun& run) {
       run.t().Pointer(-1, PointerPhase::Down, {100, 100});
       run.Frames(20);
       run.t().Pointer(-1, PointerPhase::Up, {100, 100});
       run.Tap(Key::Down);
       run.Frames(100);
     }},
    {"after five games, a pause and menu visits", "Menu",
     [](GameRun& run) {
       run.Frames(30);
       for (int g = 0; g < 5; ++g) {
         run.PlayAnother(600 + 240 * g, g);
         if (g == 2) {
           run.Tap(Key::Escape);  // paused
           run.Frames(30);
           run.Tap(Key::Escape);
         }
         if (g % 2 == 0) {
           platform::SceneLoader::Load("Menu");
           run.Frames(90);
         }
       }
     }},
    {"right after a game whose ship blew up (time slowed to a stop)", "Gameplay",
     [](GameRun& run) {
       run.Frames(2);
       if (zarnock::Player* ship = zarnock::Player::I()) ship->Sticky()->onDestroyed.Fire();
       run.Frames(45);
     }},
};

}  // namespace

TEST(Game, TheSameSeedAndInputGiveTheSameGameWhateverCameBefore) {
  std::optional<Played> reference;
  std::vector<Recording> recordings;
  for (const History& h : HISTORIES) {
    SCOPED_TRACE(h.what);
    TestEngineOptions o;
    o.firstScene = h.firstScene;
    o.seed = 9;
    const bool straight = !h.before;
    if (straight) GameStart::FixNextSeed(GAME_SEED);
    GameRun run(o);
    if (h.before) {
      run.Frame();
      h.before(run);
    }
    Played p = PlayTheGame(run, straight);
    ASSERT_TRUE(p.summary.is_object());
    EXPECT_EQ(p.recording.seed, GAME_SEED);
    EXPECT_EQ(p.recording.frames, static_cast<uint64_t>(GAME_FRAMES));
    EXPECT_EQ(p.recording.summary, p.summary);
    if (!reference) reference = p;
    EXPECT_EQ(p.summary, reference->summary);
    EXPECT_EQ(run.t().Problems(), 0) << run.t().Dump();
    recordings.push_back(p.recording);
  }
  // It was a game worth the name: the ship met trash and scored.
  EXPECT_GT(reference->summary["score"].get<int>(), 0) << reference->summary;

  // Each game's recording replays alone, in an engine of its own, to the
  // same end.
  for (const Recording& r : recordings) {
    zarnock::GameVerdict v = zarnock::ReplayGame(r, Options());
    EXPECT_EQ(v.outcome, ReplayOutcome::Verified) << v.reason;
    EXPECT_EQ(v.summary, reference->summary);
  }
}

TEST(Game, WhatIsHeldAsAGameBeginsIsPartOfItsRecording) {
  Recording recorded;
  nlohmann::ordered_json summary;
  {
    TestEngineOptions o;
    o.firstScene = "Menu";
    GameRun run(o);
    run.Frames(10);
    // Up and a touch held through the load, let go well into the game.
    run.t().Key(Key::Up, true);
    run.t().Pointer(1, PointerPhase::Down, {200, 300});
    run.Frame();
    GameStart::FixNextSeed(GAME_SEED);
    platform::SceneLoader::Load(GameStart::SCENE);
    run.Frames(90);
    run.t().Key(Key::Up, false);
    run.t().Pointer(1, PointerPhase::Up, {200, 300});
    run.Frames(1200);
    summary = zarnock::GameResult::Of(*zarnock::GameSession::Current()).ToJson();
    run.recorder().Close();
    recorded = run.recorder().Game();
  }
  ASSERT_EQ(recorded.held.size(), 2u) << "the touch and the key (the mouse was never seen)";
  EXPECT_EQ(recorded.held[0].type, platform::InputEvent::Type::Touch);
  EXPECT_EQ(recorded.held[1].key, Key::Up);
  zarnock::GameVerdict v = zarnock::ReplayGame(recorded, Options());
  EXPECT_EQ(v.outcome, ReplayOutcome::Verified) << v.reason;
  EXPECT_EQ(v.summary, summary);

  // Without it, the ship flies another course.
  Recording unheld = recorded;
  unheld.held.clear();
  EXPECT_EQ(zarnock::ReplayGame(unheld, Options()).outcome, ReplayOutcome::Mismatch);
}

TEST(Game, AnEditedRecordingEndsOtherwiseOrIsRefused) {
  Played p;
  {
    TestEngineOptions o;
    o.firstScene = "Gameplay";
    GameStart::FixNextSeed(GAME_SEED);
    GameRun run(o);
    p = PlayTheGame(run, true);
  }
  const Recording& r = p.recording;
  ASSERT_FALSE(r.events.empty());
  auto edited = [&](const std::function<void(Recording&)>& edit) {
    Recording e = r;
    edit(e);
    return e;
  };
  struct Case {
    const char* what;
    Recording recording;
    ReplayOutcome outcome;
  } cases[] = {
      {"a frame dropped", edited([](Recording& e) {
         // Frame 300 is gone: everything after it comes a frame sooner.
         for (auto& ev : e.events)
           if (ev.frame > 300) --ev.frame;
         --e.frames;
       }),
       ReplayOutcome::Mismatch},
      {"an input changed", edited([](Recording& e) { e.events[0].input.key = Key::Down; }), ReplayOutcome::Mismatch},
      {"an input left out", edited([](Recording& e) { e.events.erase(e.events.begin() + 2); }), ReplayOutcome::Mismatch},
      {"the claimed score raised",
       edited([](Recording& e) { e.summary["score"] = e.summary["score"].get<int>() + 1; }), ReplayOutcome::Mismatch},
      {"another seed", edited([](Recording& e) { e.seed += 1; }), ReplayOutcome::Mismatch},
      {"another simulation version", edited([](Recording& e) { e.simulation += 1; }), ReplayOutcome::OtherSimulation},
      {"other content", edited([](Recording& e) { e.content = "other"; }), ReplayOutcome::OtherContent},
  };
  for (const Case& c : cases) {
    zarnock::GameVerdict v = zarnock::ReplayGame(c.recording, Options());
    EXPECT_EQ(v.outcome, c.outcome) << c.what << ": " << v.reason;
    EXPECT_FALSE(v.reason.empty()) << c.what;
  }
  // The bytes as written verify; bytes that are no recording are malformed.
  EXPECT_EQ(zarnock::VerifyGame(zarnock::FormatRecording(r), Options()).outcome, ReplayOutcome::Verified);
  EXPECT_EQ(zarnock::VerifyGame("{\"recording\":\"zarnock-game\"}\n", Options()).outcome, ReplayOutcome::Malformed);
}

TEST(Game, TheBoardsGamesKeepTheirRecordingsAndOnlyThey) {
  // The replay below runs an engine of its own: this run's ends first.
  std::string text;
  int bestScore = -1;
  {
    TestEngineOptions o;
    o.firstScene = "Menu";
    GameRun run(o);
    run.Frame();
    // Ten games lost at once (score 0) fill the board; then a played game
    // scores and pushes the last of them off.
    std::vector<std::string> quick;
    for (int g = 0; g < zarnock::ScoresBoard::SIZE; ++g) {
      platform::SceneLoader::Load(GameStart::SCENE);
      run.Frames(2);
      zarnock::Player::I()->Sticky()->onDestroyed.Fire();
      run.Frames(3);
      quick.push_back(zarnock::ScoresBoard::LastPlaced().recording);
    }
    Played played = PlayTheGame(run, false, false);
    ASSERT_GT(played.summary["score"].get<int>(), 0);
    for (int f = 0; f < 60 * 300 && !zarnock::Player::Destroyed(); ++f) run.Frame();
    ASSERT_TRUE(zarnock::Player::Destroyed()) << "the game goes on and on";
    run.Frames(60 * 3);  // the card is up
    const std::string best = zarnock::ScoresBoard::LastPlaced().recording;
    platform::SceneLoader::Load("Menu");
    run.Frames(2);
    platform::SaveQueue::Wait();

    const auto board = zarnock::ScoresBoard::Load();
    ASSERT_EQ(board.size(), static_cast<size_t>(zarnock::ScoresBoard::SIZE));
    EXPECT_EQ(board.front().recording, best);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(run.t().DataDir() + "/games")) files.push_back(e.path().stem().string());
    std::sort(files.begin(), files.end());
    std::vector<std::string> ids;
    for (const auto& e : board) ids.push_back(e.recording);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(files, ids) << "one recording for each game on the board, none for the rest";
    EXPECT_EQ(std::count(files.begin(), files.end(), quick.back()), 0) << "the game that left the board took its recording along";

    ASSERT_TRUE(platform::Files::ReadText(zarnock::ScoresBoard::RecordingPath(best), text));
    bestScore = board.front().score;
  }
  zarnock::GameVerdict v = zarnock::VerifyGame(text, Options());
  EXPECT_EQ(v.outcome, ReplayOutcome::Verified) << v.reason;
  EXPECT_EQ(v.summary["score"], bestScore);
}

namespace {

// A run with the watcher in its frame loop, as the window's and the page's.
struct WatchingRun {
  // Made before the engine starts, as the program makes it.
  zarnock::GameWatcher watcher{"content"};
  GameRun run;
  explicit WatchingRun(TestEngineOptions o) : run(o) {}
  void Frame() {
    run.t().engine().RunFrame(watcher.BeforeFrame(1.0 / 60));
    watcher.AfterFrame();
    run.recorder().AfterFrame();
  }
  zarnock::ScoresPanel* Panel() {
    auto panels = run.t().engine().FindAll<zarnock::ScoresPanel>();
    return panels.empty() ? nullptr : panels.front();
  }
  // The line under the board's title.
  std::string BoardLine() {
    platform::Object* o = Panel() ? Panel()->GetObject() : nullptr;
    for (const char* name : {"Panel", "Card", "Best"}) o = o ? o->FindChild(name) : nullptr;
    auto* label = o ? o->Find<platform::Label>() : nullptr;
    return label ? label->Text() : "";
  }
};

}  // namespace

TEST(Game, WatchingABoardGamePlaysItToItsEndAndComesBackToTheBoard) {
  TestEngineOptions o;
  o.firstScene = "Menu";
  WatchingRun w(o);
  w.Frame();
  // A game played to its end, and on the board.
  GameStart::FixNextSeed(GAME_SEED);
  platform::SceneLoader::Load(GameStart::SCENE);
  size_t next = 0;
  for (int f = 1; f < 60 * 300 && !(f > 10 && zarnock::Player::Destroyed()); ++f) {
    for (; next < std::size(STEERING) && STEERING[next].frame == f; ++next) w.run.t().Key(STEERING[next].key, STEERING[next].down);
    w.Frame();
  }
  ASSERT_TRUE(zarnock::Player::Destroyed());
  for (int f = 0; f < 60 * 3; ++f) w.Frame();
  platform::SceneLoader::Load("Menu");
  for (int f = 0; f < 3; ++f) w.Frame();
  platform::SaveQueue::Wait();
  const auto board = zarnock::ScoresBoard::Load();
  ASSERT_EQ(board.size(), 1u);
  const int best = zarnock::GameConfig::HighScore();

  // Chosen with the keys: Down, Enter.
  ASSERT_TRUE(w.Panel());
  platform::Screen::SetSize(1000, 600);  // the window made smaller since the game
  w.Panel()->Open();
  w.Frame();
  w.run.t().Key(Key::Down, true);
  w.Frame();
  w.run.t().Key(Key::Down, false);
  w.run.t().Key(Key::Enter, true);
  w.Frame();
  w.run.t().Key(Key::Enter, false);
  w.Frame();
  ASSERT_TRUE(w.watcher.Watching()) << w.BoardLine() << "\n" << w.run.t().Dump();
  for (int f = 0; f < 60 * 400 && w.watcher.Watching(); ++f) w.Frame();
  ASSERT_FALSE(w.watcher.Watching());
  EXPECT_TRUE(w.watcher.LastAgreed()) << w.watcher.LastSummary();
  EXPECT_EQ(w.watcher.LastSummary()["score"], board.front().score);
  w.Frame();
  w.Frame();
  EXPECT_EQ(platform::SceneLoader::ActiveSceneName(), "Menu");
  ASSERT_TRUE(w.Panel());
  EXPECT_TRUE(w.Panel()->IsOpen()) << "back on the board";
  EXPECT_EQ(platform::Screen::Width(), 1000) << "the screen's own size again";
  EXPECT_EQ(platform::Screen::Height(), 600);
  platform::SaveQueue::Wait();
  EXPECT_EQ(zarnock::ScoresBoard::Load(), board) << "a watched game is no game of the board";
  EXPECT_EQ(zarnock::GameConfig::HighScore(), best);

  // A tap on the row watches it too; Escape goes back at once.
  auto tapRow = [&] {
    platform::Object* row = w.run.t().engine().FindObject("Row1");
    ASSERT_TRUE(row);
    platform::Vec3 c[4];
    row->Find<platform::UIRect>()->GetWorldCorners(c);
    const platform::Vec2 at{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    w.run.t().Pointer(-1, PointerPhase::Down, at);
    w.Frame();
    w.run.t().Pointer(-1, PointerPhase::Up, at);
    w.Frame();
    w.Frame();
  };
  tapRow();
  ASSERT_TRUE(w.watcher.Watching()) << w.BoardLine();
  for (int f = 0; f < 30; ++f) w.Frame();
  w.run.t().Key(Key::Escape, true);
  w.Frame();
  w.run.t().Key(Key::Escape, false);
  EXPECT_FALSE(w.watcher.Watching());
  for (int f = 0; f < 3; ++f) w.Frame();
  EXPECT_TRUE(w.Panel() && w.Panel()->IsOpen());

  // A damaged or missing recording is told on the board.
  const std::string path = zarnock::ScoresBoard::RecordingPath(board.front().recording);
  ASSERT_TRUE(platform::Files::WriteAtomic(path, "{\"recording\":\"zarnock-game\"}\n"));
  tapRow();
  EXPECT_FALSE(w.watcher.Watching());
  EXPECT_EQ(w.BoardLine(), "THE RECORDING OF THIS GAME IS DAMAGED");
  ASSERT_TRUE(platform::Files::Delete(path));
  tapRow();
  EXPECT_FALSE(w.watcher.Watching());
  EXPECT_EQ(w.BoardLine(), "THE RECORDING OF THIS GAME IS MISSING");
}
