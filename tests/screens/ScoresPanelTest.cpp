// The board behind the menu's SCORES button: its rows, scrolling by touch,
// mouse wheel and keys, Back, and an empty or unreadable board.

#include "game/screens/ScoresPanel.h"

#include <gtest/gtest.h>

#include "platform/core/Prefs.h"

#include "ScreensTestSupport.h"
#include "TestEngine.h"
#include "game/gameplay/GameConfig.h"
#include "game/screens/GameWatch.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UIRect.h"
#include "vantrel/KVS.h"

using platform::Key;
using platform::PointerPhase;
using testing_support::LabelAt;
using testing_support::ObjectAt;
using testing_support::TestEngine;
using zarnock::ScoresBoard;
using zarnock::ScoresPanel;

namespace {

// A Menu scene with a board of the given number of games, plus the panel and list the tests work
// on. The engine is a member, so the object pointers are good only as long as this fixture lives.
struct MenuWithBoard {
  TestEngine t{{.firstScene = "Menu"}};
  platform::Object* menu = nullptr;
  ScoresPanel* panel = nullptr;
  platform::ScrollView* list = nullptr;

  explicit MenuWithBoard(int games) {
    // Game i scores 100 + 10 * i, so later games are better and the last one reported must come
    // out on top. Multiplier, clump and time also grow with i, which makes each row traceable to
    // its game.
    for (int i = 0; i < games; ++i) ScoresBoard::Report({100 + 10 * i, 2 + i, i, 30.0 + i, "2026-12-25"});
    if (games > 0) platform::Prefs::SetInt(zarnock::GameConfig::PP_HIGHSCORE, 100 + 10 * (games - 1));  // as their ends saved it
    t.Seconds(1.5);  // the menu's entrance
    menu = t.engine().FindObject("Menu");
    panel = ObjectAt(menu, "Scores")->Find<ScoresPanel>();
    list = ObjectAt(menu, "Scores/Panel/Card/List")->Find<platform::ScrollView>();
  }
  void Press(const char* button) {
    // The click goes straight to the button component, without a pointer position, and the frame
    // after it lets the panel settle before a test reads it.
    ObjectAt(menu, button)->Find<platform::Button>()->Click();
    t.Frame();
  }
  // Press and release each get a frame, so two calls in a row count as two separate presses.
  void Key(platform::Key key) {
    t.Key(key, true);
    t.Frame();
    t.Key(key, false);
    t.Frame();
  }
  platform::Vec2 ListCentre() const {
    // Corners 0 and 2 lie diagonally opposite, so their average is the centre of the visible part
    // of the list.
    platform::Vec3 c[4];
    list->Viewport()->GetWorldCorners(c);
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  }
  // 1 is the top of the list, and the value falls as it scrolls down.
  float Position() const { return list->ScrollFraction(); }
};

}  // namespace

TEST(ScoresPanel, TheScoresButtonOpensTheTenBestBestFirst) {
  // Twelve games score 100 to 210. The board keeps the best ten, so 100 and 110 are gone and the
  // rows run from 210 down to 120.
  MenuWithBoard m(12);
  EXPECT_FALSE(m.panel->IsOpen());
  m.Press("ScoresButton");
  ASSERT_TRUE(m.panel->IsOpen());
  EXPECT_EQ(m.panel->Rows(), ScoresBoard::SIZE);
  platform::Object* first = ObjectAt(m.menu, "Scores/Panel/Card/List/Content/Row1");
  // Row 1 is game i = 11: score 100 + 110 = 210, multiplier 2 + 11 = 13, clump 11 and 30 + 11 = 41
  // seconds.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(LabelAt(first, "Rank")->Text(), "1");
  EXPECT_EQ(LabelAt(first, "Score")->Text(), "210");
  EXPECT_EQ(LabelAt(first, "Multiplier")->Text(), "x13");
  EXPECT_EQ(LabelAt(first, "Clump")->Text(), "11");
  EXPECT_EQ(LabelAt(first, "Time")->Text(), "0:41");
  EXPECT_EQ(LabelAt(first, "Date")->Text(), "2026-12-25");
  EXPECT_EQ(LabelAt(ObjectAt(m.menu, "Scores/Panel/Card/List/Content/Row10"), "Score")->Text(), "120");
  EXPECT_FALSE(ObjectAt(m.menu, "Scores/Panel/Card/List/Empty")->ActiveFlag());
  EXPECT_EQ(m.t.Problems(), 0) << m.t.Dump();
}

TEST(ScoresPanel, ScrollsByTouchMouseWheelAndKeysAndBackCloses) {
  MenuWithBoard m(10);
  m.Press("ScoresButton");
  ASSERT_FLOAT_EQ(m.Position(), 1) << "opens at the top";

  m.Key(Key::Down);
  EXPECT_FLOAT_EQ(m.Position(), 1) << "the first Down chooses the top game, in view";
  m.Key(Key::Down);
  const float byKey = m.Position();
  EXPECT_LT(byKey, 1);
  m.Key(Key::Up);
  EXPECT_FLOAT_EQ(m.Position(), 1);

  // A finger dragging the list up shows the games further down.
  const platform::Vec2 at = m.ListCentre();
  m.t.Pointer(0, PointerPhase::Down, at);
  m.t.Frame();
  // Y grows upwards here, so adding 150 moves the finger up. The move gets its own frame before
  // the release, so the list sees a drag and not a tap.
  m.t.Pointer(0, PointerPhase::Move, {at.x, at.y + 150});
  m.t.Frame();
  m.t.Pointer(0, PointerPhase::Up, {at.x, at.y + 150});
  m.t.Frame();
  EXPECT_LT(m.Position(), 1);
  EXPECT_TRUE(m.panel->IsOpen()) << "a drag is no click on Back";

  // The drag left the list scrolled, so it goes back to the top to let the wheel's effect be
  // measured from 1. The pointer is then moved over the list before the wheel turns.
  m.list->SetScrollFraction(1);
  m.t.Pointer(-1, PointerPhase::Move, at);
  platform::Input::InjectWheel(-2);
  m.t.Frame();
  EXPECT_LT(m.Position(), 1) << "the wheel turned towards the player scrolls down";

  m.Key(Key::Escape);
  EXPECT_FALSE(m.panel->IsOpen());
  m.Press("ScoresButton");
  EXPECT_FLOAT_EQ(m.Position(), 1) << "opens at the top again";
  m.Press("Scores/Panel/Card/BackButton");
  EXPECT_FALSE(m.panel->IsOpen());
  EXPECT_EQ(m.t.Problems(), 0) << m.t.Dump();
}

TEST(ScoresPanel, AnEmptyOrUnreadableBoardOpensEmptyAndTheBestStillShows) {
  // The high score and the broken board are written while the panel is still closed, so pressing
  // the button must read both afresh.
  MenuWithBoard m(0);
  zarnock::GameConfig::SetHighScore(50);
  vantrel::KVS::SetString(ScoresBoard::KVS_KEY, "{\"kind\":");
  m.Press("ScoresButton");
  ASSERT_TRUE(m.panel->IsOpen());
  EXPECT_EQ(m.panel->Rows(), 0);
  EXPECT_TRUE(ObjectAt(m.menu, "Scores/Panel/Card/List/Empty")->ActiveInTree());
  // The best line comes from the saved high score, which is why it can show 50 with no rows below
  // it.
  EXPECT_EQ(LabelAt(m.menu, "Scores/Panel/Card/Best")->Text(), "BEST 50");
  EXPECT_NE(m.t.Dump().find("scores board: the stored board is not readable as JSON"), std::string::npos) << m.t.Dump();
}

TEST(ScoresPanel, TimesReadAsMinutesAndSeconds) {
  EXPECT_EQ(ScoresPanel::FormatTime(0), "0:00");
  // Fractions of a second are cut off, not rounded: 9.99 stays 0:09. Minutes are not turned into
  // hours, so 3600 reads 60:00, and a negative time counts as zero.
  EXPECT_EQ(ScoresPanel::FormatTime(9.99), "0:09");
  EXPECT_EQ(ScoresPanel::FormatTime(65.4), "1:05");
  EXPECT_EQ(ScoresPanel::FormatTime(3600), "60:00");
  EXPECT_EQ(ScoresPanel::FormatTime(-3), "0:00");
}

namespace {

// Online boards as the application's client gives them: Loading when
// asked, the answer on a later frame.
class FakeOnlineBoards : public zarnock::OnlineBoards {
 public:
  // Asking again puts the board back to Loading and is recorded, so a test can check which periods
  // the panel asked for and how often.
  void Request(Period p) override {
    asked.push_back(p);
    boards[static_cast<int>(p)].state = Board::State::Loading;
  }
  Board Get(Period p) const override { return boards[static_cast<int>(p)]; }
  void FetchRecording(const std::string& gameId) override { fetching = gameId; }
  // Only the recording asked for last has a state; for another id the answer is None. The test
  // sets the state itself, which lets it decide on which frame a fetch ends.
  Fetch Fetched(const std::string& gameId) const override { return gameId == fetching ? fetch : Fetch::None; }
  std::vector<Period> asked;
  // Indexed by the period's value: the test fills 0 for today and 1 for the week.
  Board boards[3];
  std::string fetching;
  Fetch fetch = Fetch::Loading;
};

}  // namespace

TEST(ScoresPanel, TabsShowEveryonesBoardsWithThePlayersOwnRankMarked) {
  MenuWithBoard m(3);
  // Without online scores there are no tabs.
  m.Press("ScoresButton");
  EXPECT_FALSE(ObjectAt(m.menu, "Scores/Panel/Card/Tabs")->ActiveFlag());
  m.Key(Key::Escape);

  FakeOnlineBoards online;
  // The panel is closed and opened again after this, so the tabs are looked at on a fresh opening.
  // The fake is a local object, so it has to be uninstalled before the test ends.
  zarnock::OnlineBoards::Install(&online);
  m.Press("ScoresButton");
  ASSERT_TRUE(ObjectAt(m.menu, "Scores/Panel/Card/Tabs")->ActiveFlag());
  EXPECT_EQ(m.panel->Tab(), -1) << "this device's board first";
  EXPECT_EQ(m.panel->Rows(), 3);

  m.Press("Scores/Panel/Card/Tabs/WeekTab");
  ASSERT_EQ(online.asked.size(), 1u);
  EXPECT_EQ(online.asked[0], zarnock::OnlineBoards::Period::Week);
  EXPECT_NE(LabelAt(ObjectAt(m.menu, "Scores/Panel/Card"), "Best")->Text().find("LOADING"), std::string::npos);
  EXPECT_EQ(m.panel->Rows(), 0);

  auto& week = online.boards[1];
  // The answer is put in place with no call to the panel, which must notice the new state by
  // itself on the next frame.
  week.state = zarnock::OnlineBoards::Board::State::Ready;
  // The last flag marks the player's own entry. Its rank of 41 does not match its third row, so
  // the test shows that the rank comes from the entry and not from the row's position.
  week.entries = {{1, "Ace", 500, 9, 30, 61.5, "2027-01-03T10:00:00Z", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
                  {2, "", 400, 8, 20, 50, "2027-01-03T11:00:00Z", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", false},
                  {41, "Me", 90, 4, 6, 20, "2027-01-03T12:00:00Z", "cccccccccccccccccccccccccccccccc", true}};
  m.t.Frame();
  ASSERT_EQ(m.panel->Rows(), 3);
  platform::Object* content = ObjectAt(m.menu, "Scores/Panel/Card/List/Content");
  EXPECT_EQ(LabelAt(ObjectAt(content, "Row1"), "Rank")->Text(), "1");
  EXPECT_EQ(LabelAt(ObjectAt(content, "Row1"), "Date")->Text(), "Ace");
  EXPECT_EQ(LabelAt(ObjectAt(content, "Row1"), "Time")->Text(), "1:01");
  EXPECT_EQ(LabelAt(ObjectAt(content, "Row2"), "Date")->Text(), "(no name)");
  EXPECT_EQ(LabelAt(ObjectAt(content, "Row3"), "Rank")->Text(), "> 41");
  EXPECT_EQ(LabelAt(ObjectAt(content, "Row3"), "Date")->Text(), "YOU: Me");
  EXPECT_NE(LabelAt(ObjectAt(m.menu, "Scores/Panel/Card"), "Best")->Text().find("YOU ARE #41"), std::string::npos);
  EXPECT_EQ(LabelAt(ObjectAt(m.menu, "Scores/Panel/Card/Header"), "Date")->Text(), "NAME");

  // Watching an entry: its recording is fetched from the service, then
  // watched as the device's own games are.
  zarnock::GameWatch::SetAvailable(true);  // as a frame loop that plays recordings says
  // Watch takes the row's index from 0, so 1 means the second entry, whose id is made of 32
  // letters b.
  m.panel->Watch(1);
  EXPECT_EQ(online.fetching, std::string(32, 'b'));
  m.t.Frame();
  EXPECT_FALSE(zarnock::GameWatch::TakeRequest()) << "not before the recording is here";
  online.fetch = zarnock::OnlineBoards::Fetch::Ready;
  m.t.Frame();
  // The request names the local copy of the recording, not the service's id. Taking it also clears
  // the way for the failed fetch that follows.
  EXPECT_EQ(zarnock::GameWatch::TakeRequest(), zarnock::OnlineBoards::LocalRecordingId(std::string(32, 'b')));
  m.panel->Watch(0);
  // The state changes after Watch but before the frame, so the panel first sees this fetch as
  // failed.
  online.fetch = zarnock::OnlineBoards::Fetch::Failed;
  m.t.Frame();
  EXPECT_NE(LabelAt(ObjectAt(m.menu, "Scores/Panel/Card"), "Best")->Text().find("COULD NOT BE FETCHED"), std::string::npos);

  // A server that does not answer says so; this device's board comes back.
  m.Press("Scores/Panel/Card/Tabs/TodayTab");
  online.boards[0].state = zarnock::OnlineBoards::Board::State::Failed;
  m.t.Frame();
  EXPECT_NE(LabelAt(ObjectAt(m.menu, "Scores/Panel/Card"), "Best")->Text().find("DOES NOT ANSWER"), std::string::npos);
  m.Press("Scores/Panel/Card/Tabs/DeviceTab");
  EXPECT_EQ(m.panel->Rows(), 3);
  // The date column held names on the online tab, so finding a date here shows that the rows were
  // filled again from the device's board.
  EXPECT_EQ(LabelAt(ObjectAt(content, "Row1"), "Date")->Text(), "2026-12-25");
  zarnock::OnlineBoards::Install(nullptr);
  EXPECT_EQ(m.t.Problems(), 0) << m.t.Dump();
}

namespace {

// "drag to scroll" only where there is something to scroll.
TEST(ScoresPanel, TheScrollHintShowsOnlyWhenTheRowsDoNotAllFit) {
  for (const int games : {3, ScoresBoard::SIZE}) {
    MenuWithBoard m(games);
    m.Press("ScoresButton");
    // The half unit of slack keeps a rounding difference between the two heights from counting as
    // something to scroll.
    const bool scrolls = m.list->Content()->Rect().height > m.list->Viewport()->Rect().height + 0.5f;
    EXPECT_EQ(ObjectAt(m.menu, "Scores/Panel/Card/Hint")->ActiveInTree(), scrolls) << games << " games";
    // Ties the computed overflow to the number of games, so the hint check above is known to cover
    // both a list that fits and one that does not.
    EXPECT_EQ(scrolls, games == ScoresBoard::SIZE) << "ten rows overflow the list at 1280x720, three do not";
  }
}

}  // namespace
