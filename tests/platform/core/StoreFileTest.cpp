// Files of saved state: atomic saves with the previous good copy kept, the
// fallback when a file is damaged, and saves cut short by a kill.

#include "platform/core/StoreFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <csignal>
#include <random>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "TestEngine.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"

using platform::Files;
using platform::Json;
using platform::StoreFile;
using testing_support::TempDir;

namespace {

// Reads {"best":N} and nothing else.
struct BestReader {
  long best = -1;
  bool operator()(const std::string& text, std::string& why) {
    Json j = Json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("best") || !j["best"].is_number_integer()) {
      why = "not a record";
      return false;
    }
    best = j["best"].get<long>();
    return true;
  }
};

std::string Record(long best) { return "{\"best\":" + std::to_string(best) + ",\"pad\":\"" + std::string(4000, 'x') + "\"}"; }

}  // namespace

TEST(StoreFile, ADamagedFileFallsBackToThePreviousGoodCopy) {
  TempDir dir;
  std::string path = dir.File("s.json"), why;
  BestReader r;
  EXPECT_EQ(StoreFile::Load(path, std::ref(r)).source, StoreFile::Source::None);  // a fresh start is no damage
  ASSERT_TRUE(StoreFile::Save(path, Record(1), false, why)) << why;
  ASSERT_TRUE(StoreFile::Save(path, Record(2), true, why)) << why;
  EXPECT_EQ(StoreFile::Load(path, std::ref(r)).source, StoreFile::Source::Current);
  EXPECT_EQ(r.best, 2);

  // The damaged file goes aside; the previous copy (1) is used.
  std::string text = Record(2);
  text[text.size() / 2] = '\0';
  ASSERT_TRUE(Files::WriteAtomic(path, text));
  auto loaded = StoreFile::Load(path, std::ref(r));
  EXPECT_EQ(loaded.source, StoreFile::Source::Previous);
  EXPECT_EQ(r.best, 1);
  // A NUL byte is damage, whatever the reader would make of the text.
  EXPECT_EQ(loaded.problem, "holds a NUL byte (line 1, column " + std::to_string(text.size() / 2 + 1) + ")");
  EXPECT_EQ(loaded.damaged, text);
  EXPECT_TRUE(Files::Exists(path + StoreFile::CORRUPT_SUFFIX));
  EXPECT_FALSE(Files::Exists(path));

  // A save over a file known to be damaged leaves the good previous copy.
  ASSERT_TRUE(Files::WriteAtomic(path, "junk"));
  ASSERT_TRUE(StoreFile::Save(path, Record(3), false, why));
  std::string previous;
  ASSERT_TRUE(Files::ReadText(path + StoreFile::PREVIOUS_SUFFIX, previous));
  EXPECT_EQ(previous, Record(1));

  // Too large: refused unread, and never written.
  ASSERT_TRUE(Files::WriteAtomic(path, std::string(StoreFile::MAX_BYTES + 1, ' ') + Record(9)));
  loaded = StoreFile::Load(path, std::ref(r));
  EXPECT_EQ(loaded.source, StoreFile::Source::Previous);
  EXPECT_NE(loaded.problem.find("larger than"), std::string::npos) << loaded.problem;
  EXPECT_TRUE(loaded.damaged.empty());
  EXPECT_FALSE(StoreFile::Save(path, std::string(StoreFile::MAX_BYTES + 1, ' '), true, why));
}

TEST(StoreFile, SalvageFindsTheMembersThatStillRead) {
  std::vector<std::pair<std::string, std::string>> found;
  StoreFile::ForEachMember("{\"a\":1,\"b\":\"t\\\"x\",\"c\":[{\"d\":true}],\"e\":1e999,\"f\": -2.5e3,\x01\"g\":",
                           [&](const std::string& name, std::string_view raw) { found.emplace_back(name, raw); });
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a", "1"}, {"b", "\"t\\\"x\""}, {"c", ""}, {"d", "true"}, {"f", "-2.5e3"}};
  EXPECT_EQ(found, expected);
}

// A kill at any moment of a save leaves a good file or a good previous
// copy, holding the best from the last save that finished or the one before.
TEST(StoreFile, AKillDuringSavesNeverLosesTheBest) {
  TempDir dir;
  const std::string path = dir.File("s.json");
  const std::string progress = dir.File("progress");
  std::string why;
  ASSERT_TRUE(StoreFile::Save(path, Record(0), false, why));
  std::mt19937 rng(17);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int kills = 0;
  long lastBest = 0;
  while (kills < 40 && std::chrono::steady_clock::now() < deadline) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves ever higher bests, from where the last one ended.
      for (long best = lastBest + 1;; ++best) {
        std::string w;
        if (!StoreFile::Save(path, Record(best), true, w)) _exit(3);
      }
    }
    usleep(std::uniform_int_distribution<int>(200, 5000)(rng));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child failed on its own";
    ++kills;
    BestReader r;
    auto loaded = StoreFile::Load(path, std::ref(r));
    ASSERT_NE(loaded.source, StoreFile::Source::None) << "kill " << kills << ": " << loaded.problem;
    EXPECT_EQ(loaded.source, StoreFile::Source::Current) << loaded.problem;  // saves are atomic
    ASSERT_GE(r.best, lastBest) << "kill " << kills;
    lastBest = r.best;
  }
  EXPECT_GE(kills, 10);
  EXPECT_GT(lastBest, 0);
}

// Writers of one file, in one process or in two, never share a temporary
// file: every save succeeds and the file is always one of them, whole.
TEST(StoreFile, WritersOfOneFileEachHaveTheirOwnTemporaryFile) {
  TempDir dir;
  const std::string path = dir.File("s.json");
  std::atomic<int> failed{0};
  auto write = [&](long from) {
    for (long best = from; best < from + 200; ++best) {
      std::string why;
      if (!StoreFile::Save(path, Record(best), true, why)) ++failed;
    }
  };
  pid_t child = ::fork();
  if (child == 0) {
    std::string why;
    int bad = 0;
    for (long best = 5000; best < 5200; ++best) bad += !Files::WriteAtomic(path, Record(best), &why, path + ".bak");
    ::_exit(bad == 0 ? 0 : 1);
  }
  std::thread other(write, 1000);
  write(0);
  other.join();
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(failed.load(), 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  BestReader r;
  EXPECT_EQ(StoreFile::Load(path, std::ref(r)).source, StoreFile::Source::Current);
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}
