// The zarnock executable's command line, run as a player would run it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Processes.h"
#include "game/gameplay/GameStart.h"
#include "platform/core/Files.h"
#include "TestEngine.h"
#include "platform/core/Json.h"

using testing_support::LastLine;

namespace {

testing_support::ProcessResult Zarnock(const std::string& args, const std::string& stderrFile = "") {
  return testing_support::RunZarnock(args, stderrFile);
}

}  // namespace

TEST(ZarnockApp, HeadlessRunPrintsItsSummaryLine) {
  testing_support::TempDir data;
  auto r = Zarnock("--headless --seconds 1 --data-dir " + data.Path());
  ASSERT_EQ(r.status, 0) << r.out;
  auto j = platform::Json::parse(LastLine(r.out));
  EXPECT_EQ(j["frames"], 60);
  EXPECT_EQ(j["seconds"], 1.0);
  EXPECT_TRUE(j["scene"].is_string());
  EXPECT_TRUE(j["objects"].is_number_integer());

  auto half = Zarnock("--headless --seconds 2 --fps 30 --data-dir " + data.Path());
  ASSERT_EQ(half.status, 0);
  EXPECT_EQ(platform::Json::parse(LastLine(half.out))["frames"], 60);
}

TEST(ZarnockApp, BadOptionsAndValuesExitWithStatusTwo) {
  testing_support::TempDir dir;
  std::ofstream(dir.File("bad-input.txt")) << "{\"t\":1,\"key\":\"Nope\",\"down\":true}\n";
  const char* bad[] = {"--no-such-option", "--seconds", "--seconds -1", "--seconds abc", "--fps 0",
                       "--seed -3", "--size 12x", "--size 100", "--scene NoSuchScene --headless",
                       "--replay", "--headless --replay r.jsonl --seed 3", "--replay r.jsonl --data-dir x"};
  for (const char* args : bad) EXPECT_EQ(Zarnock(args).status, 2) << args;
  EXPECT_EQ(Zarnock("--headless --input " + dir.File("bad-input.txt")).status, 2);
  EXPECT_EQ(Zarnock("--headless --input " + dir.File("missing.txt")).status, 2);
  EXPECT_EQ(Zarnock("--help").status, 0);
  EXPECT_EQ(Zarnock("--version").out.rfind("zarnock ", 0), 0u);
}

namespace {

struct Outcome {
  int status;
  std::string err;
};

Outcome ZarnockWithStderr(const testing_support::TempDir& dir, const std::string& args) {
  std::string errFile = dir.File("stderr.txt");
  auto r = testing_support::RunZarnock(args, errFile);
  std::ifstream in(errFile);
  std::stringstream ss;
  ss << in.rdbuf();
  return {r.status, ss.str()};
}

// A copy of the real content with one file replaced.
std::string ContentWith(const testing_support::TempDir& dir, const std::string& file, const std::string& text) {
  std::string root = dir.File("content");
  std::filesystem::copy(testing_support::ContentPath(), root, std::filesystem::copy_options::recursive);
  std::ofstream(root + "/" + file, std::ios::trunc) << text;
  return root;
}

}  // namespace

// Outside input never aborts the game: each bad input ends in one message
// that names the file and the place, and the documented exit status.
TEST(ZarnockApp, BadInputFilesAndContentAreToldNotAborted) {
  struct Case {
    const char* name;
    const char* file;  // content file replaced, or "" for an --input script
    const char* text;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"numeric phase", "", "{\"t\":0,\"pointer\":0,\"x\":1,\"y\":1,\"phase\":1}\n", 2,
       "input.jsonl:1: \"phase\" must be"},
      {"boolean phase", "", "{\"t\":0,\"key\":\"Up\",\"down\":true}\n{\"t\":0,\"pointer\":0,\"x\":1,\"y\":1,\"phase\":true}\n",
       2, "input.jsonl:2: \"phase\" must be"},
      {"huge coordinate", "", "{\"t\":0,\"pointer\":0,\"x\":1e300,\"y\":1}\n", 2, "input.jsonl:1: \"x\" and \"y\""},
      {"number overflow in a script", "", "{\"t\":1e999,\"key\":\"Up\",\"down\":true}\n", 2,
       "input.jsonl:1: expected one JSON object"},
      {"empty build settings", "BuildSettings.json", "", 1, "cannot start: BuildSettings.json: line 1, column 1"},
      {"truncated build settings", "BuildSettings.json", "{\"scenes\":[\"Me", 1,
       "cannot start: BuildSettings.json: line 1"},
      {"build settings that are not JSON", "BuildSettings.json", "scenes = Menu", 1,
       "cannot start: BuildSettings.json: line 1, column 1"},
      {"build settings without scenes", "BuildSettings.json", "{}", 1, "cannot start: BuildSettings.json: no first scene"},
      {"number overflow in content", "BuildSettings.json", "{\"scenes\":[\"Menu\"],\"x\":1e999}", 1,
       "BuildSettings.json: line 1, column 24: malformed JSON (number overflow"},
      {"broken first scene", "Scenes/Menu.json", "{\"kind\":\"scene\", broken", 1,
       "cannot start: cannot load the first scene: Scenes/Menu.json: line 1"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir dir;
    std::string args = "--headless --seconds 1 --data-dir " + dir.File("data");
    if (*c.file) {
      args += " --content " + ContentWith(dir, c.file, c.text);
    } else {
      std::ofstream(dir.File("input.jsonl")) << c.text;
      args += " --input " + dir.File("input.jsonl");
    }
    Outcome o = ZarnockWithStderr(dir, args);
    EXPECT_EQ(o.status, c.status) << c.name << "\n" << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << c.name << "\n" << o.err;
  }
}

TEST(ZarnockApp, CommandLineValuesOutsideTheirRangesAreBadOptions) {
  testing_support::TempDir dir;
  struct Case {
    std::string args;
    const char* message;
  };
  const Case cases[] = {
      {"--headless --input " + dir.Path(), "is a folder"},
      {"--headless --scene ../BuildSettings", "--scene: expected a scene name"},
      {"--headless --scene Scenes/Menu", "--scene: expected a scene name"},
      {"--headless --fps 2", "--fps: expected frames per second between 3 and 1000"},
      {"--headless --size 16384x16384 --screenshot " + dir.File("x.png"), "--size: expected WxH"},
      {"--headless --size 8192x8192", "--size: expected WxH"},
  };
  for (const Case& c : cases) {
    Outcome o = ZarnockWithStderr(dir, c.args);
    EXPECT_EQ(o.status, 2) << c.args << "\n" << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << c.args << "\n" << o.err;
  }
  // The edges of the ranges still run.
  auto slow = Zarnock("--headless --seconds 2 --fps 3 --data-dir " + dir.File("data"));
  ASSERT_EQ(slow.status, 0);
  auto j = platform::Json::parse(LastLine(slow.out));
  EXPECT_EQ(j["frames"], 6);
  EXPECT_EQ(j["seconds"], 2.0);
}

namespace {

// Climbs, dives and spins through the first half minute, then taps a
// touch button and the mouse: a game that ends by itself before a minute.
const char* WEAVE = R"({"t":0.5,"key":"Up","down":true}
{"t":1.5,"key":"Up","down":false}
{"t":2.0,"key":"Left","down":true}
{"t":2.8,"key":"Left","down":false}
{"t":3.1,"key":"Down","down":true}
{"t":4.4,"key":"Down","down":false}
{"t":5.0,"pointer":0,"x":80,"y":650,"phase":"down"}
{"t":5.9,"pointer":0,"x":80,"y":650,"phase":"up"}
{"t":6.5,"pointer":-1,"x":640,"y":360,"phase":"down"}
{"t":6.6,"pointer":-1,"x":650,"y":370,"phase":"up"}
{"t":8.0,"key":"Right","down":true}
{"t":9.5,"key":"Right","down":false}
{"t":12.0,"key":"Up","down":true}
{"t":13.2,"key":"Up","down":false}
)";

}  // namespace

TEST(ZarnockApp, RecordedHeadlessGamesReplayToTheSameSummary) {
  testing_support::TempDir dir;
  std::ofstream(dir.File("weave.jsonl")) << WEAVE;
  // One data folder for all three: what the earlier games left there (the
  // best score, the board) is no part of a later game.
  for (int seed : {1, 3, 7}) {
    const std::string rec = dir.File("game" + std::to_string(seed) + ".jsonl");
    auto played = Zarnock("--headless --scene Gameplay --seconds 45 --seed " + std::to_string(seed) + " --input " +
                          dir.File("weave.jsonl") + " --data-dir " + dir.File("data") + " --record " + rec);
    ASSERT_EQ(played.status, 0) << played.out;
    auto replayed = Zarnock("--headless --replay " + rec, dir.File("replay.err"));
    EXPECT_EQ(replayed.status, 0) << seed;
    auto game = platform::Json::parse(LastLine(replayed.out));
    auto run = platform::Json::parse(LastLine(played.out));
    ASSERT_TRUE(game.contains("score")) << replayed.out;
    for (const auto& [key, value] : game.items()) EXPECT_EQ(value, run[key]) << "seed " << seed << ", " << key;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("data/last-game.jsonl"))) << "headless runs keep no last game";
}

TEST(ZarnockApp, RecordingsOfOtherContentOrCutShortAreRefusedWithStatusTwo) {
  testing_support::TempDir dir;
  std::string text;
  ASSERT_TRUE(platform::Files::ReadText(testing_support::ContentPath() + "/GameConfig.json", text));
  ContentWith(dir, "GameConfig.json", text + "\n");
  auto made = Zarnock("--headless --seconds 2 --scene Gameplay --content " + dir.File("content") + " --data-dir " + dir.File("data") +
                      " --record " + dir.File("other.jsonl"));
  ASSERT_EQ(made.status, 0) << made.out;
  Outcome refused = ZarnockWithStderr(dir, "--headless --replay " + dir.File("other.jsonl"));
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("made with other game content"), std::string::npos) << refused.err;
  EXPECT_EQ(Zarnock("--headless --replay " + dir.File("other.jsonl") + " --content " + dir.File("content")).status, 0)
      << "the same content replays";

  ASSERT_TRUE(platform::Files::ReadText(dir.File("other.jsonl"), text));
  std::ofstream(dir.File("cut.jsonl")) << text.substr(0, text.rfind("{\"end\""));
  EXPECT_EQ(Zarnock("--headless --replay " + dir.File("cut.jsonl")).status, 2);
  EXPECT_EQ(Zarnock("--headless --replay " + dir.File("missing.jsonl")).status, 2);
  // Another simulation made it: refused, naming the version.
  std::string older = text;
  const std::string mark = "\"simulation\":" + std::to_string(zarnock::SIMULATION_VERSION) + ",";
  ASSERT_NE(older.find(mark), std::string::npos) << text;
  older.replace(older.find(mark), mark.size(), "\"simulation\":1,");
  std::ofstream(dir.File("older.jsonl")) << older;
  Outcome old = ZarnockWithStderr(dir, "--headless --replay " + dir.File("older.jsonl") + " --content " + dir.File("content"));
  EXPECT_EQ(old.status, 2);
  EXPECT_NE(old.err.find("made by simulation version 1"), std::string::npos) << old.err;

  // A recording that cannot be written is a failed save, not a success.
  std::ofstream(dir.File("a-file")) << "x";
  Outcome lost = ZarnockWithStderr(dir, "--headless --seconds 1 --data-dir " + dir.File("data") + " --record " +
                                            dir.File("a-file/game.jsonl"));
  EXPECT_EQ(lost.status, 3);
  EXPECT_NE(lost.err.find("--record: cannot write"), std::string::npos) << lost.err;
}

// The phone form on a desktop: a whole game played by holding the on-screen
// buttons on a phone held sideways (the README's phone pictures come from
// these scripts). Upright, the game asks to turn the phone and waits, paused,
// whatever is tapped; without the holds the ship flies another course.
TEST(ZarnockApp, TouchFormPlaysAGameToGameOverWithTheButtonsHeld) {
  const std::string docs = std::string(ZARNOCK_CONTENT_DIR) + "/../docs/";
  testing_support::TempDir data;
  std::string summaries[2];
  const char* runs[2][2] = {{"390x844", "touch-portrait-input.jsonl"}, {"844x390", "touch-landscape-input.jsonl"}};
  for (int i = 0; i < 2; ++i) {
    auto r = Zarnock(std::string("--headless --touch --seconds 60 --seed 3 --size ") + runs[i][0] + " --input " + docs +
                     runs[i][1] + " --data-dir " + data.File(runs[i][0]));
    ASSERT_EQ(r.status, 0) << r.out;
    summaries[i] = LastLine(r.out);
    auto j = platform::Json::parse(summaries[i]);
    EXPECT_EQ(j["scene"], "Gameplay") << runs[i][0];
    const bool upright = i == 0;
    EXPECT_EQ(j["shipDestroyed"], !upright) << runs[i][0];
    if (upright) EXPECT_EQ(j["timeSurvived"].get<double>(), 0.0) << "the upright game did not wait";
    else EXPECT_GT(j["largestClump"].get<int>(), 0) << runs[i][0];
  }

  std::ifstream script(docs + "touch-landscape-input.jsonl");
  std::string tapDown, tapUp;
  std::getline(script, tapDown);
  std::getline(script, tapUp);
  std::ofstream(data.File("tap-only.jsonl")) << tapDown << "\n" << tapUp << "\n";
  auto r = Zarnock("--headless --touch --seconds 60 --seed 3 --size 844x390 --input " + data.File("tap-only.jsonl") +
                   " --data-dir " + data.File("tap-only"));
  ASSERT_EQ(r.status, 0);
  auto j = platform::Json::parse(LastLine(r.out));
  EXPECT_EQ(j["scene"], "Gameplay");  // the tap on PLAY started the game
  EXPECT_NE(LastLine(r.out), summaries[1]);
}

namespace {

// Runs `command` with the data folder `dir` mounted read-only, where the
// machine allows it: a mount of its own as root (who writes through file
// modes), a folder without write permission otherwise. "" when neither works.
std::string ReadOnlyFolder(const testing_support::TempDir& dir, const std::string& command) {
  std::string ro = dir.File("ro");
  std::filesystem::create_directories(ro);
  if (::geteuid() != 0) {
    std::filesystem::permissions(ro, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    return command;
  }
  if (testing_support::RunCommand("unshare -m sh -c 'mount -t tmpfs -o ro tmpfs \"" + ro + "\"' 2>/dev/null").status != 0)
    return "";
  return "unshare -m sh -c 'mount -t tmpfs -o ro tmpfs \"" + ro + "\" && " + command + "'";
}

}  // namespace

// A headless game whose new best cannot be stored says so in its summary and
// its exit status; the log says why.
TEST(ZarnockApp, AFailedSaveIsToldInTheSummaryAndTheExitStatus) {
  testing_support::TempDir dir;
  // Seed 2's ship is destroyed within ten seconds, with a new best.
  const std::string game = std::string(ZARNOCK_BINARY) + " --headless --scene Gameplay --seconds 10 --seed 2";
  std::ofstream(dir.File("a-file")) << "not a folder";
  std::vector<std::pair<std::string, std::string>> runs = {
      {"a data path that is a file", game + " --data-dir " + dir.File("a-file")}};
  std::string ro = ReadOnlyFolder(dir, game + " --data-dir " + dir.File("ro"));
  if (!ro.empty()) runs.emplace_back("a read-only data folder", ro);
  else ADD_FAILURE() << "no read-only folder could be made here";
  for (const auto& [name, command] : runs) {
    auto r = testing_support::RunCommand(command + " 2>" + dir.File("err.txt"));
    std::ifstream in(dir.File("err.txt"));
    std::stringstream err;
    err << in.rdbuf();
    EXPECT_EQ(r.status, 3) << name << "\n" << err.str();
    auto j = platform::Json::parse(LastLine(r.out));
    EXPECT_EQ(j["shipDestroyed"], true) << name;
    EXPECT_EQ(j["saved"], false) << name << " " << r.out;
    EXPECT_NE(err.str().find("Could not save the preferences file"), std::string::npos) << name << "\n" << err.str();
  }
  // The same game with a working data folder saves, and says nothing of it.
  auto ok = Zarnock("--headless --scene Gameplay --seconds 10 --seed 2 --data-dir " + dir.File("data"));
  EXPECT_EQ(ok.status, 0);
  EXPECT_FALSE(platform::Json::parse(LastLine(ok.out)).contains("saved"));
}

// The program's own frame loop watches a board game: a game played to its
// end, back to the menu, SCORES (clicked where the README's picture script
// clicks it), Down and Enter on the board; the game plays again, keeps
// nothing, and the board comes back.
TEST(ZarnockApp, ABoardGameIsWatchedFromTheBoardAndTheBoardComesBack) {
  testing_support::TempDir dir;
  std::string clicks;
  ASSERT_TRUE(platform::Files::ReadText(std::string(ZARNOCK_FIXTURES_DIR) + "/../../docs/scores-click-input.jsonl", clicks));
  std::ofstream script(dir.File("watch.jsonl"));
  script << R"({"t":0.5,"key":"Enter","down":true})" "\n" R"({"t":0.6,"key":"Enter","down":false})" "\n"
         << R"({"t":20.0,"key":"Escape","down":true})" "\n" R"({"t":20.1,"key":"Escape","down":false})" "\n";
  std::istringstream lines(clicks);
  for (std::string line; std::getline(lines, line);) {
    auto j = platform::Json::parse(line, nullptr, false);
    if (!j.is_object() || !j.contains("pointer")) continue;
    j["t"] = j["t"].get<double>() + 21.0;
    script << j.dump() << "\n";
  }
  script << R"({"t":24.0,"key":"Down","down":true})" "\n" R"({"t":24.1,"key":"Down","down":false})" "\n"
         << R"({"t":24.5,"key":"Enter","down":true})" "\n" R"({"t":24.6,"key":"Enter","down":false})" "\n";
  script.close();
  auto run = [&](int seconds, const std::string& data) {
    auto r = Zarnock("--headless --seed 5 --seconds " + std::to_string(seconds) + " --input " + dir.File("watch.jsonl") +
                     " --data-dir " + dir.File(data));
    EXPECT_EQ(r.status, 0) << r.out;
    return platform::Json::parse(LastLine(r.out));
  };
  const auto played = run(21, "a");
  ASSERT_EQ(played["scene"], "Menu") << "the game was over and left by 20 s: " << played;
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("a/games")), {}), 1);
  const auto watching = run(30, "b");
  EXPECT_EQ(watching["scene"], "Gameplay") << "watching from the board: " << watching;
  EXPECT_GT(watching["timeSurvived"].get<double>(), 0);
  const auto back = run(50, "c");
  EXPECT_EQ(back["scene"], "Menu") << back;
  std::string before, after;
  ASSERT_TRUE(platform::Files::ReadText(dir.File("a/kvs.dat"), before));
  ASSERT_TRUE(platform::Files::ReadText(dir.File("c/kvs.dat"), after));
  EXPECT_EQ(after, before) << "the watched game changed the board";
}
