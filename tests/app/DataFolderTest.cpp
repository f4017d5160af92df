// The data folder under a clumsy or hostile player: damaged and recovered
// files, a second instance, a run killed at every flush of a game end, and
// things other than files where the game's files should be.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Processes.h"
#include "TestEngine.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"

using testing_support::LastLine;
using testing_support::RunCommand;
using testing_support::TempDir;

namespace fs = std::filesystem;

namespace {

const std::string ZARNOCK = ZARNOCK_BINARY;
const std::string WEAVE = std::string(ZARNOCK_CONTENT_DIR) + "/../docs/weave-input.jsonl";
// Seed 2's ship is destroyed within ten seconds, for a score of a few points;
// seed 8 steered by the weave scores about a hundred within forty.
const std::string SHORT_GAME = "--headless --scene Gameplay --seconds 10 --seed 2";
const std::string LONG_GAME = "--headless --scene Gameplay --seconds 40 --seed 8 --input " + WEAVE;

struct Run {
  int status = -1;
  std::string out, err;
};

Run Zarnock(const TempDir& dir, const std::string& args, const std::string& prefix = "") {
  const std::string errFile = dir.File("stderr.txt");
  auto r = RunCommand(prefix + ZARNOCK + " " + args + " 2>" + errFile);
  std::string err;
  platform::Files::ReadText(errFile, err);
  return {r.status, r.out, err};
}

std::string Read(const std::string& path) {
  std::string text;
  platform::Files::ReadText(path, text);
  return text;
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

int StoredBest(const std::string& data) {
  auto j = platform::Json::parse(Read(data + "/prefs.json"), nullptr, false);
  return j.is_object() && j.contains("highScore") ? j["highScore"].get<int>() : -1;
}

// The top score of the board kept in the folder's key-value store, -1 with none.
int BoardTop(const std::string& data) {
  auto kvs = platform::Json::parse(Read(data + "/kvs.dat"), nullptr, false);
  if (!kvs.is_object()) return -1;
  for (const auto& e : kvs["strs"])
    if (e["key"] == "zarnock_scores") {
      auto board = platform::Json::parse(e["val"].get<std::string>());
      return board["games"].empty() ? -1 : board["games"][0]["score"].get<int>();
    }
  return -1;
}

int Score(const Run& r) { return platform::Json::parse(LastLine(r.out))["score"].get<int>(); }

}  // namespace

// What is recovered (the previous copy, or what a damaged file still holds)
// is the file from then on: a second run, and a lower game in it, keep it.
TEST(DataFolder, ARecoveredBestOutlastsTheRunThatRecoveredIt) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string prefs, bak;
  };
  const Case cases[] = {
      {"the previous copy", "{\"highScore\":", "{\"highScore\":100000}"},
      {"a salvaged file", "{\"highScore\":100000,\"musicVolume\":0.5,\x01", ""},
      {"a NUL byte", std::string("{\"highScore\":100000}\0{}", 23), "{\"highScore\":100000}"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string data = dir.File("data" + std::to_string(++n));
    fs::create_directories(data);
    Write(data + "/prefs.json", c.prefs);
    if (!c.bak.empty()) Write(data + "/prefs.json.bak", c.bak);
    // A run that saves nothing of its own (the menu for a moment).
    auto first = Zarnock(dir, "--headless --seconds 0.2 --data-dir " + data);
    EXPECT_EQ(first.status, 0) << c.name << "\n" << first.err;
    EXPECT_EQ(StoredBest(data), 100000) << c.name << ": written back at once";
    EXPECT_TRUE(fs::exists(data + "/prefs.json.corrupt")) << c.name;
    auto lower = Zarnock(dir, SHORT_GAME + " --data-dir " + data);
    EXPECT_EQ(lower.status, 0) << c.name << "\n" << lower.err;
    auto summary = platform::Json::parse(LastLine(lower.out));
    EXPECT_EQ(summary["highScore"], 100000) << c.name;
    EXPECT_LT(summary["score"].get<int>(), 100000);
    EXPECT_EQ(StoredBest(data), 100000) << c.name;
  }

  // The store's file the same way, even when the recovering run is killed.
  const std::string data = dir.File("kvs");
  ASSERT_EQ(Zarnock(dir, SHORT_GAME + " --data-dir " + data).status, 0);
  const int top = BoardTop(data);
  ASSERT_GT(top, 0);
  fs::copy_file(data + "/kvs.dat", data + "/kvs.dat.bak", fs::copy_options::overwrite_existing);
  Write(data + "/kvs.dat", "{\"floats\":[");
  RunCommand("timeout -s KILL 1 " + ZARNOCK + " --headless --seconds 100000 --data-dir " + data + " 2>/dev/null");
  EXPECT_EQ(BoardTop(data), top) << Read(data + "/kvs.dat");
}

// Two runs on one folder: the second is refused while the first lives, and
// a lock left by a killed run does not stand in the way.
TEST(DataFolder, ASecondInstanceOnTheSameFolderIsRefused) {
  TempDir dir;
  const std::string data = dir.File("data");
  const std::string first = ZARNOCK + " --headless --seconds 1000000 --data-dir " + data;
  RunCommand("(" + first + " >/dev/null 2>&1 & echo $! >" + dir.File("pid") + ")");
  std::string pid = Read(dir.File("pid"));
  // Without its line end, or the command below would stop before its wait.
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
  ASSERT_FALSE(pid.empty());
  // Wait for the first to take the folder.
  for (int i = 0; i < 200 && Read(data + "/zarnock.lock").empty(); ++i) ::usleep(10000);
  auto second = Zarnock(dir, SHORT_GAME + " --data-dir " + data);
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("is in use by another Zarnock"), std::string::npos) << second.err;
  EXPECT_EQ(StoredBest(data), -1) << "the refused run saved nothing";
  RunCommand("kill -KILL " + pid + "; while kill -0 " + pid + " 2>/dev/null; do sleep 0.01; done");
  // A save cut short leaves its temporary file: the next run to hold the
  // folder clears it, and no other.
  Write(data + "/prefs.json.tmp.12345.0", "{\"highScore\":");
  Write(data + "/notes.tmp.txt", "the player's own");
  fs::create_directories(data + "/games");
  Write(data + "/games/7.jsonl.tmp.12345.3", "{\"recording\":");
  auto after = Zarnock(dir, SHORT_GAME + " --data-dir " + data);
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(StoredBest(data), Score(after));
  EXPECT_FALSE(fs::exists(data + "/prefs.json.tmp.12345.0"));
  EXPECT_FALSE(fs::exists(data + "/games/7.jsonl.tmp.12345.3"));
  EXPECT_TRUE(fs::exists(data + "/notes.tmp.txt"));
}

// A run killed at each flush to disk of a game end, in turn: whenever it
// stops, the next run finds the best and the board agreeing, and no best
// lower than before.
TEST(DataFolder, AGameEndKilledAtAnyFlushLeavesBestAndBoardAgreeing) {
  if (RunCommand("strace -f -o /dev/null true 2>/dev/null").status != 0)
    GTEST_SKIP() << "strace is not installed, or may not trace here";
  TempDir dir;
  const std::string base = dir.File("base");
  ASSERT_EQ(Zarnock(dir, SHORT_GAME + " --data-dir " + base).status, 0);
  const int before = StoredBest(base);
  ASSERT_EQ(BoardTop(base), before);
  // How many flushes the game takes, and its score.
  auto whole = Zarnock(dir, LONG_GAME + " --data-dir " + dir.File("whole"));
  ASSERT_EQ(whole.status, 0);
  const int score = Score(whole);
  ASSERT_GT(score, before);
  int flushes = 0;
  for (int n = 1;; ++n) {
    const std::string data = dir.File("kill" + std::to_string(n));
    fs::copy(base, data);
    fs::remove(data + "/zarnock.lock");
    // (The leak checker of a sanitizer build cannot run under a tracer.)
    auto killed = Zarnock(dir, LONG_GAME + " --data-dir " + data,
                          "ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -e trace=fsync "
                          "-e inject=fsync:signal=KILL:when=" + std::to_string(n) + " ");
    if (killed.status == 0) break;  // past the last flush: the run ended on its own
    ++flushes;
    ASSERT_LT(n, 50) << "a game end takes no more flushes than this";
    // The next run reads both (its menu shows the best).
    auto next = Zarnock(dir, "--headless --seconds 0.5 --data-dir " + data);
    EXPECT_EQ(next.status, 0) << n << "\n" << next.err;
    const int best = StoredBest(data), top = BoardTop(data);
    EXPECT_EQ(best, top) << "killed at flush " << n;
    EXPECT_TRUE(best == before || best == score) << "killed at flush " << n << ": best " << best;
  }
  EXPECT_GE(flushes, 4) << "the board's and the best's files and folder each flushed";
  std::printf("game end killed at each of its %d flushes: best and board agreed after every one\n", flushes);
}

// Something other than a file where a data file or the input should be: told
// at once, never waited on, and left as it is.
TEST(DataFolder, FifosAndOtherNonFilesAreToldAndSkippedWithoutBlocking) {
  TempDir dir;
  for (const char* name : {"prefs.json", "kvs.dat"}) {
    const std::string data = dir.File(std::string("fifo-") + name);
    fs::create_directories(data);
    ASSERT_EQ(::mkfifo((data + "/" + name).c_str(), 0644), 0);
    const auto start = std::chrono::steady_clock::now();
    auto r = Zarnock(dir, SHORT_GAME + " --data-dir " + data, "timeout -s KILL 20 ");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << name;
    EXPECT_EQ(r.status, 3) << name << ": its saves cannot be made\n" << r.err;
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("left as it is"), std::string::npos) << r.err;
    struct stat st {};
    EXPECT_TRUE(::lstat((data + "/" + name).c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << name << " left alone";
  }
  ASSERT_EQ(::mkfifo(dir.File("input.fifo").c_str(), 0644), 0);
  auto r = Zarnock(dir, SHORT_GAME + " --data-dir " + dir.File("data") + " --input " + dir.File("input.fifo"),
                   "timeout -s KILL 20 ");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
  auto replay = Zarnock(dir, "--headless --replay " + dir.File("input.fifo"), "timeout -s KILL 20 ");
  EXPECT_EQ(replay.status, 2);
  EXPECT_NE(replay.err.find("not a regular file"), std::string::npos) << replay.err;

  // Content too: a FIFO in place of a content file is told, not waited on.
  const std::string content = dir.File("content");
  fs::copy(ZARNOCK_CONTENT_DIR, content, fs::copy_options::recursive);
  fs::remove(content + "/GameConfig.json");
  ASSERT_EQ(::mkfifo((content + "/GameConfig.json").c_str(), 0644), 0);
  auto scene = Zarnock(dir, SHORT_GAME + " --content " + content + " --data-dir " + dir.File("data2"),
                       "timeout -s KILL 20 ");
  EXPECT_NE(scene.status, 137) << "waited on the FIFO until killed";
  EXPECT_NE(scene.err.find("GameConfig.json: cannot be read: it is not a regular file"), std::string::npos) << scene.err;
}

// A file the game may not read is not damage: it is told and left as it
// is, and nothing is saved over it.
TEST(DataFolder, AnUnreadablePreferencesFileIsToldAndLeftAlone) {
  TempDir dir;
  const std::string data = dir.File("data");
  fs::create_directories(data);
  Write(data + "/prefs.json", "{\"highScore\":100000}");
  ::chmod((data + "/prefs.json").c_str(), 0);
  // As a user the file modes hold for (root reads through them).
  std::string as;
  if (::geteuid() == 0) {
    if (RunCommand("command -v setpriv >/dev/null").status != 0) GTEST_SKIP() << "no setpriv to drop root";
    RunCommand("chown -R 65534:65534 " + dir.Path() + " && chmod 755 " + dir.Path());
    as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  auto r = Zarnock(dir, SHORT_GAME + " --data-dir " + data, as);
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("left as it is"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(data + "/prefs.json.corrupt"));
  ::chmod((data + "/prefs.json").c_str(), 0644);
  EXPECT_EQ(Read(data + "/prefs.json"), "{\"highScore\":100000}");
}

// A preferences file that is a link is written through: the link stays, and
// the file it leads to holds the new best.
TEST(DataFolder, APreferencesFileThatIsALinkIsWrittenThrough) {
  TempDir dir;
  const std::string data = dir.File("data");
  fs::create_directories(data);
  fs::create_directories(dir.File("elsewhere"));
  Write(dir.File("elsewhere/prefs.json"), "{\"musicVolume\":0.25}");
  fs::create_symlink("../elsewhere/prefs.json", data + "/prefs.json");
  auto r = Zarnock(dir, SHORT_GAME + " --data-dir " + data);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(data + "/prefs.json"));
  auto prefs = platform::Json::parse(Read(dir.File("elsewhere/prefs.json")));
  EXPECT_EQ(prefs["highScore"], Score(r));
  EXPECT_EQ(prefs["musicVolume"], 0.25);
}

// A best stored as something other than a number reads as none, and says so.
TEST(DataFolder, ABestThatIsNoNumberIsReported) {
  TempDir dir;
  int n = 0;
  for (const char* value : {"\"77\"", "true", "null", "[77]"}) {
    const std::string data = dir.File("data" + std::to_string(++n));
    fs::create_directories(data);
    Write(data + "/prefs.json", std::string("{\"highScore\":") + value + "}");
    auto r = Zarnock(dir, SHORT_GAME + " --data-dir " + data);
    EXPECT_EQ(r.status, 0) << value;
    EXPECT_NE(r.err.find("\"highScore\" holds " + std::string(value) + ", not a number; using 0"), std::string::npos)
        << value << "\n" << r.err;
  }
}

namespace {

// A player who steers at random and presses Enter every few seconds (to
// start from the menu and play again after each game over).
std::string SteerAndRestart(double seconds) {
  std::ostringstream out;
  const char* keys[] = {"Up", "Down", "Left", "Right"};
  uint32_t r = 1;
  auto next = [&] { return r = r * 1664525u + 1013904223u; };
  auto key = [&](double t, const char* name, bool down) {
    out << "{\"t\":" << t << ",\"key\":\"" << name << "\",\"down\":" << (down ? "true" : "false") << "}\n";
  };
  for (double t = 0.5, enter = 1; t < seconds;) {
    const char* k = keys[(next() >> 16) % 4];
    const double hold = 0.1 + static_cast<double>((next() >> 16) % 50) / 100;
    key(t, k, true);
    key(t + hold, k, false);
    t += hold + 0.1;
    if (t >= enter) {
      key(t, "Enter", true);
      key(t + 0.05, "Enter", false);
      t += 0.2;
      enter = t + 3;
    }
  }
  return out.str();
}

// The peak memory of one run of the executable, in kilobytes.
long PeakKilobytes(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string binary = ZARNOCK;
  argv.push_back(binary.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::freopen("/dev/null", "w", stdout);
    ::freopen("/dev/null", "w", stderr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

}  // namespace

// Headless games without end (as a service replaying games plays them): the
// peak memory after two hours of game after game is that of the first few.
TEST(DataFolder, MemoryStaysFlatOverHoursOfHeadlessGames) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own bookkeeping grows with every allocation; measured in the plain build";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizer's own bookkeeping grows with every allocation; measured in the plain build";
#endif
#endif
  TempDir dir;
  constexpr double HOURS = 2;
  Write(dir.File("steer.jsonl"), SteerAndRestart(HOURS * 3600 + 10));
  auto run = [&](double seconds, const std::string& data) {
    return PeakKilobytes({"--headless", "--fps", "10", "--seconds", std::to_string(seconds), "--input",
                          dir.File("steer.jsonl"), "--data-dir", dir.File(data)});
  };
  const long first = run(600, "first"), hours = run(HOURS * 3600, "hours");
  ASSERT_GT(first, 0);
  ASSERT_GT(hours, 0);
  EXPECT_LE(hours, first + first / 10) << "peak " << first << " KB after ten minutes of games, " << hours
                                       << " KB after " << HOURS << " hours";
}

// A picture asked for and not written is a failed save, as any other.
TEST(DataFolder, APictureThatCannotBeWrittenExitsThree) {
  TempDir dir;
  Write(dir.File("a-file"), "x");
  auto r = Zarnock(dir, "--headless --seconds 0.2 --data-dir " + dir.File("data") + " --screenshot " +
                            dir.File("a-file/shot.png"));
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("--screenshot: cannot write"), std::string::npos) << r.err;
  // A FIFO where the picture goes is replaced, not waited on for a reader.
  ASSERT_EQ(::mkfifo(dir.File("shot.png").c_str(), 0644), 0);
  auto ok = Zarnock(dir, "--headless --seconds 0.2 --data-dir " + dir.File("data") + " --screenshot " +
                             dir.File("shot.png"), "timeout -s KILL 20 ");
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_TRUE(fs::is_regular_file(dir.File("shot.png")));
}
