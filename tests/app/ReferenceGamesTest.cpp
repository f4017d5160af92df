// The seeded reference games (tests/fixtures/reference/games.txt) play out as
// recorded: each steered three-minute headless game ends with the same
// summary line. The lines were recorded with Debian's stock Box2D library, so
// this holds the project's own Box2D build (optimised, with the pair-set
// patch) to the same simulation, bit for bit. The file names the simulation
// version its lines belong to: lines that change while SIMULATION_VERSION
// stays the same are a change of the game's results that recordings of
// the old version would not notice.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Processes.h"
#include "TestEngine.h"
#include "game/gameplay/GameStart.h"

namespace {

const std::string REFERENCE_DIR = std::string(ZARNOCK_FIXTURES_DIR) + "/reference";

struct Game {
  int seed = 0, fps = 0;
  std::string summary;
};

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(ReferenceGames, SeededSteeredGamesEndWithTheirRecordedSummaries) {
  const std::string file = REFERENCE_DIR + "/games.txt";
  std::vector<std::string> lines = ReadLines(file);
  ASSERT_FALSE(lines.empty()) << "cannot read " << file;
  const bool update = std::getenv("ZARNOCK_UPDATE_REFERENCE") != nullptr;
  std::vector<std::string> rewritten;
  int games = 0, version = 0;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == '#') {
      rewritten.push_back(line);
      continue;
    }
    if (line.rfind("simulation ", 0) == 0) {
      version = std::atoi(line.c_str() + 11);
      rewritten.push_back("simulation " + std::to_string(zarnock::SIMULATION_VERSION));
      if (!update) {
        ASSERT_EQ(version, zarnock::SIMULATION_VERSION)
            << "the reference games belong to simulation version " << version
            << ": play them again with this one (ZARNOCK_UPDATE_REFERENCE=1 ctest -R ReferenceGames)";
      }
      continue;
    }
    ASSERT_TRUE(update || version) << file << " names no simulation version before its games";
    Game g;
    std::istringstream fields(line);
    ASSERT_TRUE(fields >> g.seed >> g.fps) << "bad line in " << file << ": " << line;
    std::getline(fields >> std::ws, g.summary);
    testing_support::TempDir data;
    auto r = testing_support::RunZarnock("--headless --seconds 180 --seed " + std::to_string(g.seed) + " --fps " +
                                         std::to_string(g.fps) + " --input " + REFERENCE_DIR +
                                         "/steered-input.jsonl --data-dir " + data.Path());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string got = testing_support::LastLine(r.out);
    if (!update) {
      EXPECT_EQ(got, g.summary) << "seed " << g.seed << " at " << g.fps << " fps: the game's results changed while "
                                << "SIMULATION_VERSION stayed " << zarnock::SIMULATION_VERSION
                                << "; raise it (game/gameplay/GameStart.h) and play the references again";
    }
    rewritten.push_back(std::to_string(g.seed) + " " + std::to_string(g.fps) + " " + got);
    ++games;
  }
  EXPECT_GE(games, 5);
  if (update) {
    std::ofstream out(file);
    for (const std::string& l : rewritten) out << l << "\n";
  }
}
