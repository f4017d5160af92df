// Replays of recordings from anyone: bounded in size, frames and game time,
// stopped when the game leaves its recording behind, cleaned up however they
// end, and true to the preferences the recorded game really used.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "GameReplay.h"
#include "Processes.h"
#include "Recording.h"
#include "TestEngine.h"
#include "game/gameplay/GameStart.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"

using testing_support::LastLine;
using testing_support::RunCommand;
using testing_support::TempDir;

namespace fs = std::filesystem;

namespace {

const std::string ZARNOCK = ZARNOCK_BINARY;

struct Run {
  int status = -1;
  std::string out, err;
  double seconds = 0;
};

Run Zarnock(const TempDir& dir, const std::string& args, const std::string& prefix = "") {
  const std::string errFile = dir.File("stderr.txt");
  const auto start = std::chrono::steady_clock::now();
  auto r = RunCommand(prefix + ZARNOCK + " " + args + " 2>" + errFile);
  Run out{r.status, r.out, {}, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
  platform::Files::ReadText(errFile, out.err);
  return out;
}

std::string Read(const std::string& path) {
  std::string text;
  platform::Files::ReadText(path, text);
  return text;
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The text of the first game in a recording file, up to its end line.
std::string FirstGame(const std::string& text) {
  const size_t end = text.find("{\"end\":");
  return text.substr(0, text.find('\n', end) + 1);
}

// Replaces the end line's frame count.
std::string WithEnd(const std::string& game, uint64_t frames) {
  const size_t at = game.find("{\"end\":") + 7;
  const size_t stop = game.find(',', at);
  return game.substr(0, at) + std::to_string(frames) + game.substr(stop);
}

// Seed 2's ship is destroyed within seven seconds; Enter at twelve plays again.
struct Recorded {
  TempDir dir;
  std::string game;  // the first game's recording
  Recorded() {
    Write(dir.File("again.jsonl"), "{\"t\":12,\"key\":\"Enter\",\"down\":true}\n{\"t\":12.1,\"key\":\"Enter\",\"down\":false}\n");
    auto r = Zarnock(dir, "--headless --scene Gameplay --seconds 20 --seed 2 --input " + dir.File("again.jsonl") +
                              " --data-dir " + dir.File("data") + " --record " + dir.File("run.jsonl"));
    EXPECT_EQ(r.status, 0) << r.err;
    game = FirstGame(Read(dir.File("run.jsonl")));
  }
};

}  // namespace

// Headers and end lines that ask for more than a replay may do are refused
// at once, unplayed, with status 2.
TEST(ReplayBounds, OversizedAndNeverEndingRecordingsAreRefusedQuickly) {
  Recorded rec;
  ASSERT_EQ(Zarnock(rec.dir, "--headless --replay " + rec.dir.File("run.jsonl")).status, 0) << "the genuine run replays";
  const std::string header = rec.game.substr(0, rec.game.find('\n'));
  const std::string size = "\"size\":[1280,720]";
  ASSERT_NE(header.find(size), std::string::npos);
  auto withSize = [&](const std::string& to) {
    std::string g = rec.game;
    return g.replace(g.find(size), size.size(), "\"size\":" + to);
  };
  const std::string dt = "{\"f\":1,\"dt\":0.016666666666666666}";
  ASSERT_NE(rec.game.find(dt), std::string::npos);
  auto withDt = [&](std::string g, const std::string& to) { return g.replace(g.find(dt), dt.size(), to); };
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"a picture larger than --size allows", withSize("[16384,16384]"), "\"size\" must be"},
      {"a side within, the whole not", withSize("[8192,8192]"), "\"size\" must be"},
      {"a billion frames of a second", WithEnd(withDt(rec.game, "{\"f\":1,\"dt\":1}"), 1'000'000'000), "frames long"},
      {"more frames than any game", WithEnd(rec.game, zarnock::Recording::MAX_FRAMES + 1), "frames long"},
      {"frames within, game time not",
       WithEnd(withDt(rec.game, "{\"f\":1,\"dt\":0.5}"), static_cast<uint64_t>(zarnock::Recording::MAX_SECONDS) * 2 + 2),
       "s of game time"},
      {"a NUL byte", rec.game + std::string(1, '\0'), "NUL byte"},
      {"preferences past their limit",
       std::string(rec.game).replace(rec.game.find("\"prefs\":{}"), 10,
                                     "\"prefs\":{\"pad\":\"" + std::string(zarnock::Recording::MAX_PREFS_BYTES, 'x') + "\"}"),
       "\"prefs\" takes more than"},
  };
  for (const Case& c : cases) {
    Write(rec.dir.File("bad.jsonl"), c.text);
    auto r = Zarnock(rec.dir, "--headless --replay " + rec.dir.File("bad.jsonl") + " --screenshot " + rec.dir.File("s.png"));
    EXPECT_EQ(r.status, 2) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_LT(r.seconds, 5) << c.name;
  }
  // Members no reader takes are ignored, whatever they hold.
  std::string noted = rec.game;
  noted.insert(noted.find("\"seed\""), "\"note\":123e45,\"more\":1e400,");
  Write(rec.dir.File("noted.jsonl"), noted);
  EXPECT_EQ(Zarnock(rec.dir, "--headless --replay " + rec.dir.File("noted.jsonl")).status, 0);
}

// A recording whose end line lies past the end of its game (the player
// played again before it): the replay stops where the game left its scene
// and says the recording does not match, status 1.
TEST(ReplayBounds, AReplayRunningPastItsGamesEndStopsAsAMismatch) {
  Recorded rec;
  Write(rec.dir.File("long.jsonl"), WithEnd(rec.game, 400'000));
  auto r = Zarnock(rec.dir, "--headless --replay " + rec.dir.File("long.jsonl"));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("before its recording's end line (frame 400000)"), std::string::npos) << r.err;
  EXPECT_LT(r.seconds, 5);
}

// A replay ended by SIGTERM or SIGINT removes its throwaway data folder; one
// killed outright leaves it for the next replay to remove.
TEST(ReplayBounds, ThrowawayReplayFoldersGoEvenWhenTheReplayIsStopped) {
  Recorded rec;
  // A game left on its game-over card for seven million short frames: a
  // replay of seconds, unless stopped.
  ASSERT_EQ(Zarnock(rec.dir, "--headless --scene Gameplay --seconds 20 --seed 2 --data-dir " + rec.dir.File("d2") +
                                 " --record " + rec.dir.File("card-run.jsonl"))
                .status,
            0);
  std::string text = FirstGame(Read(rec.dir.File("card-run.jsonl")));
  const size_t end = text.find("{\"end\":");
  text = text.substr(0, end) + "{\"f\":1201,\"dt\":0.001}\n" + text.substr(end);
  const std::string game = rec.dir.File("card.jsonl");
  Write(game, WithEnd(text, 7'000'000));
  const std::string tmp = rec.dir.File("tmp");
  fs::create_directories(tmp);
  auto folders = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(tmp)) n += e.path().filename().string().rfind("zarnock-replay-", 0) == 0;
    return n;
  };
  for (const char* signal : {"TERM", "INT", "KILL"}) {
    const auto start = std::chrono::steady_clock::now();
    RunCommand("TMPDIR=" + tmp + " " + ZARNOCK + " --headless --replay " + game + " >/dev/null 2>&1 & pid=$!; " +
               "for i in $(seq 100); do ls " + tmp + " | grep -q zarnock-replay- && break; sleep 0.02; done; sleep 0.2; " +
               "kill -" + signal + " $pid; wait $pid");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << signal;
    EXPECT_EQ(folders(), std::string(signal) == "KILL" ? 1 : 0) << signal;
  }
  // The next replay clears what the killed one left.
  Write(rec.dir.File("short.jsonl"), rec.game);
  EXPECT_EQ(Zarnock(rec.dir, "--headless --replay " + rec.dir.File("short.jsonl"), "TMPDIR=" + tmp + " ").status, 0);
  EXPECT_EQ(folders(), 0);
}

// A game recorded after its best came back from the previous copy (or from
// a damaged file) carries the preferences it really played with, and a
// preferences file of any size makes no large header.
TEST(ReplayBounds, ARecordingMadeAfterRecoveryReplaysToItsSummary) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string prefs, bak;
  } cases[] = {
      {"previous copy", "{}x", "{\"highScore\":77,\"musicVolume\":0.5}"},
      {"salvaged", "{\"highScore\":77,\"musicVolume\":0.5,", ""},
      {"too large to read", "{\"highScore\":77,\"pad\":\"" + std::string(2 << 20, 'x') + "\"}",
       "{\"highScore\":77,\"musicVolume\":0.5}"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string data = dir.File("data" + std::to_string(++n)), rec = dir.File("game" + std::to_string(n) + ".jsonl");
    fs::create_directories(data);
    Write(data + "/prefs.json", c.prefs);
    if (!c.bak.empty()) Write(data + "/prefs.json.bak", c.bak);
    auto played = Zarnock(dir, "--headless --scene Gameplay --seconds 10 --seed 2 --data-dir " + data + " --record " + rec);
    ASSERT_EQ(played.status, 0) << c.name << "\n" << played.err;
    const std::string text = Read(rec);
    EXPECT_LT(text.size(), 64u * 1024) << c.name;
    auto header = platform::Json::parse(text.substr(0, text.find('\n')));
    EXPECT_EQ(header["prefs"]["highScore"], 77) << c.name << ": " << header["prefs"].dump();
    auto replayed = Zarnock(dir, "--headless --replay " + rec);
    EXPECT_EQ(replayed.status, 0) << c.name << "\n" << replayed.err;
    EXPECT_EQ(platform::Json::parse(LastLine(replayed.out)), platform::Json::parse(LastLine(text))["summary"]) << c.name;
  }
}

// The same bounds hold for a recording made in code and handed to the
// replay directly (as a server linking the replay may do).
TEST(ReplayBounds, TheReplayItselfHoldsTheBounds) {
  zarnock::Recording r;
  r.simulation = zarnock::SIMULATION_VERSION;
  r.content = "c";
  r.width = 1280;
  r.height = 720;
  r.frames = 600;
  r.dts = {{1, 1.0 / 60}};
  zarnock::ReplayOptions options;
  options.contentVersion = "c";
  EXPECT_TRUE(zarnock::CheckGame(r, options).Verified()) << zarnock::CheckGame(r, options).reason;
  struct Case {
    const char* name;
    std::function<void(zarnock::Recording&)> change;
  } cases[] = {
      {"game time", [](zarnock::Recording& g) { g.dts = {{1, 1.0 / 60}, {2, 13.0}}; }},
      {"frames", [](zarnock::Recording& g) { g.frames = zarnock::Recording::MAX_FRAMES + 1; }},
      {"size", [](zarnock::Recording& g) { g.width = g.height = 16384; }},
      {"size change", [](zarnock::Recording& g) { g.sizes = {{5, 8192, 8192}}; }},
      {"preferences", [](zarnock::Recording& g) { g.prefs["pad"] = std::string(zarnock::Recording::MAX_PREFS_BYTES, 'x'); }},
  };
  for (const Case& c : cases) {
    zarnock::Recording g = r;
    c.change(g);
    EXPECT_EQ(zarnock::CheckGame(g, options).outcome, zarnock::ReplayOutcome::Malformed) << c.name;
    EXPECT_EQ(zarnock::ReplayGame(g, options).outcome, zarnock::ReplayOutcome::Malformed) << c.name;
  }
}
