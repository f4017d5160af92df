// The best-scores board: the ten best games across runs, boards that cannot
// be read or are not this game's, and each finished game reaching it through
// the leaderboard hook.

#include "game/gameplay/ScoresBoard.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ScreensTestSupport.h"
#include "TestEngine.h"
#include "game/gameplay/GameConfig.h"
#include "game/screens/LeaderboardController.h"
#include "vantrel/KVS.h"

using testing_support::TempDir;
using testing_support::TestEngine;
using zarnock::BoardEntry;
using zarnock::ScoresBoard;

namespace {

// The other fields are derived from the score so that each game is recognisable: 90 gives
// multiplier 10, clump 4 and 45 seconds. Building the same game again gives an equal entry to
// compare with.
BoardEntry Game(int score, const char* date = "2026-12-25") { return {score, score / 10 + 1, score / 20, score * 0.5, date}; }

std::vector<int> Scores(const std::vector<BoardEntry>& board) {
  std::vector<int> out;
  for (const auto& e : board) out.push_back(e.score);
  return out;
}

}  // namespace

TEST(ScoresBoard, KeepsTheTenBestInOrderAcrossRunsAndDropsTheEleventh) {
  TempDir data;
  {
    // Each engine lives in its own block and is gone before the next one opens the same directory,
    // so what the next run loads must have come from the stored data.
    TestEngine run({.dataDir = data.Path()});
    EXPECT_TRUE(ScoresBoard::Load().empty()) << "a fresh install";
    for (int score : {40, 90, 10, 70}) ScoresBoard::Report(Game(score));
  }
  {
    TestEngine run({.dataDir = data.Path()});
    EXPECT_EQ(Scores(ScoresBoard::Load()), (std::vector<int>{90, 70, 40, 10}));
    // Report returns the place counted from 1. Equal scores keep their order of arrival, so the
    // board reads 90, 70, 70, 40, 10 and the new game is third.
    EXPECT_EQ(ScoresBoard::Report(Game(70, "2026-12-26")), 3) << "after the earlier 70";
    // These five bring the board to exactly ten, with 10 as the lowest score.
    for (int score : {55, 30, 80, 20, 60}) ScoresBoard::Report(Game(score));
    EXPECT_EQ(ScoresBoard::Load().size(), 10u);
    EXPECT_EQ(ScoresBoard::Report(Game(5)), 0) << "an eleventh below the ten does not make it";
    // 65 goes in behind 90, 80, 70 and 70, and the 10 at the end drops out.
    EXPECT_EQ(ScoresBoard::Report(Game(65)), 5) << "one that does pushes the lowest off";
  }
  TestEngine run({.dataDir = data.Path()});
  const auto board = ScoresBoard::Load();
  EXPECT_EQ(Scores(board), (std::vector<int>{90, 80, 70, 70, 65, 60, 55, 40, 30, 20}));
  EXPECT_EQ(board[2].date, "2026-12-25");
  EXPECT_EQ(board[3].date, "2026-12-26");
  EXPECT_EQ(board[0], Game(90)) << "every field comes back";
  EXPECT_EQ(run.Problems(), 0) << run.Dump();
}

TEST(ScoresBoard, ACorruptOrForeignBoardIsReplacedWithAWarningAndTheBestStillShows) {
  // A complete, valid game, placed beside a broken one in the last case to show that one bad entry
  // does not cost the others.
  const std::string good = R"({"score":50,"multiplier":6,"clump":3,"seconds":21.5,"date":"2026-12-24"})";
  struct Case {
    const char* name;
    std::string stored;
    const char* warning;
    size_t kept;
  } cases[] = {
      {"not JSON", "{\"kind\":\"zarnock-scores\",", "not readable as JSON", 0},
      {"another program's", R"({"kind":"high-scores","games":[]})", "not a board of this game", 0},
      {"a newer version's", R"({"kind":"zarnock-scores","version":7,"games":[]})", "newer version", 0},
      {"games not a list", R"({"kind":"zarnock-scores","version":1,"games":{}})", "no list of games", 0},
      {"one bad game", R"({"kind":"zarnock-scores","version":1,"games":[)" + good + R"(,{"score":"lots"}]})",
       "left out the unreadable game(s) 2", 1},
  };
  // Each case gets a fresh directory, so a board repaired or kept aside in one cannot show up in
  // another.
  for (const auto& c : cases) {
    TempDir data;
    {
      TestEngine run({.dataDir = data.Path()});
      // The high score is set apart from the board, so it must still read 50 after the board has
      // been found unusable.
      zarnock::GameConfig::SetHighScore(50);
      vantrel::KVS::SetString(ScoresBoard::KVS_KEY, c.stored);
      vantrel::KVS::Save();
    }
    TestEngine run({.dataDir = data.Path()});
    // This first Load is what meets the bad board: the warning and the repaired store checked
    // below follow from it.
    EXPECT_EQ(ScoresBoard::Load().size(), c.kept) << c.name;
    EXPECT_NE(run.Dump().find(c.warning), std::string::npos) << c.name << "\n" << run.Dump();
    EXPECT_EQ(zarnock::GameConfig::HighScore(), 50) << c.name;
    std::vector<BoardEntry> stored;
    std::string why, dropped;
    // The stored text is parsed again directly. It must now be a valid board with nothing to leave
    // out, so the same warning does not return on the next load.
    EXPECT_TRUE(ScoresBoard::FromJson(vantrel::KVS::GetString(ScoresBoard::KVS_KEY), stored, why, dropped)) << c.name;
    EXPECT_TRUE(dropped.empty()) << c.name << ": replaced in the store";
    EXPECT_EQ(ScoresBoard::Report(Game(70)), 1) << c.name << ": the board works on";
    // A newer version's board is kept as it was, through saves, for it to find.
    vantrel::KVS::Save();
    vantrel::KVS::Save();
    const bool newer = std::string(c.name) == "a newer version's";
    // The key takes the version number found in the stored board, 7 in that case. For the other
    // cases nothing may be kept under it, so the fallback "none" comes back.
    EXPECT_EQ(vantrel::KVS::GetString(ScoresBoard::KeptAsideKey(7), "none"), newer ? c.stored : "none") << c.name;
  }

  // A store file that is no JSON at all: the store starts empty, the board too.
  TempDir data;
  std::ofstream(data.Path() + "/kvs.dat") << "\x01\x02 garbage";
  TestEngine run({.dataDir = data.Path()});
  EXPECT_TRUE(ScoresBoard::Load().empty());
  EXPECT_EQ(ScoresBoard::Report(Game(12)), 1);
}

TEST(ScoresBoard, EveryFinishedGameReachesTheBoardThroughTheLeaderboardHook) {
  TestEngine t;
  testing_support::SpawnShipAndScore();
  // Six seconds of play give the survival time checked below, with 0.05 s allowed for the frames
  // around the start and the end.
  t.Seconds(6);
  testing_support::AddPoints(3);
  // The score is read before the ship blows up, so the board's entry is compared with the total at
  // the end of play.
  const int score = zarnock::ScoreController::Score();
  ASSERT_GT(score, 0);
  testing_support::BlowUpShip();
  t.Frame();
  const auto board = ScoresBoard::Load();
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(board[0].score, score);
  EXPECT_EQ(board[0].highestMultiplier, zarnock::GameSession::Current()->Scoring().highestMultiplier);
  EXPECT_NEAR(board[0].timeSurvived, 6.0, 0.05);
  EXPECT_EQ(board[0].date, ScoresBoard::Today());
  EXPECT_EQ(zarnock::LeaderboardController::I()->LastBoardPlace(), 1);
}
