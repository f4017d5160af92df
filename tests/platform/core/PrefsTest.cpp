// The preferences store and atomic files.

#include "platform/core/Prefs.h"

#include <gtest/gtest.h>

#include <limits>

#include "TestEngine.h"
#include "platform/core/Files.h"

using namespace platform;
using testing_support::TempDir;
using testing_support::TestEngine;

TEST(Prefs, ValuesSurviveAnEngineRestart) {
  TempDir dir;
  {
    TestEngine t({.dataDir = dir.Path()});
    Prefs::SetInt("highScore", 120);
    Prefs::SetFloat("f", 0.25f);
    Prefs::SetString("s", "hello");
  }
  TestEngine t({.dataDir = dir.Path()});
  EXPECT_EQ(Prefs::Int("highScore"), 120);
  EXPECT_EQ(Prefs::Float("f"), 0.25f);
  EXPECT_EQ(Prefs::String("s"), "hello");
  EXPECT_EQ(Prefs::Int("absent", 7), 7);
  Prefs::Remove("s");
  EXPECT_FALSE(Prefs::Has("s"));
}

TEST(Prefs, AWriteInterruptedBeforeItsRenameLeavesTheOldFile) {
  TempDir dir;
  {
    TestEngine t({.dataDir = dir.Path()});
    Prefs::SetInt("highScore", 40);
  }
  // A crash after writing part of the temporary file, before the rename.
  std::string tmp = dir.File(std::string(Prefs::FILE_NAME) + ".tmp");
  ASSERT_TRUE(Files::WriteAtomic(dir.File("scratch"), "x"));
  {
    FILE* f = std::fopen(tmp.c_str(), "w");
    std::fputs("{\"highScore\": 9", f);
    std::fclose(f);
  }
  TestEngine t({.dataDir = dir.Path()});
  EXPECT_EQ(Prefs::Int("highScore"), 40);
  Prefs::SetInt("highScore", 41);  // the next write replaces the leftover
  std::string text;
  ASSERT_TRUE(Files::ReadText(dir.File(Prefs::FILE_NAME), text));
  EXPECT_EQ(text, "{\"highScore\":41}");
}

TEST(Prefs, ACorruptFileIsReportedAndTheStoreStartsEmpty) {
  TempDir dir;
  ASSERT_TRUE(Files::WriteAtomic(dir.File(Prefs::FILE_NAME), "not json"));
  TestEngine t({.dataDir = dir.Path()});
  EXPECT_EQ(Prefs::Int("highScore", -1), -1);
  EXPECT_EQ(t.log().CountContaining(LogLevel::Error, "malformed"), 1);
  Prefs::SetInt("highScore", 3);
  std::string kept;
  ASSERT_TRUE(Files::ReadText(dir.File(std::string(Prefs::FILE_NAME) + ".corrupt"), kept));
  EXPECT_EQ(kept, "not json");  // what the bad file held is not lost
}

// Stored numbers outside an int are clamped and reported once, never
// converted with undefined results.
TEST(Prefs, OutOfRangeIntegersAreClampedAndReportedOnce) {
  const std::pair<const char*, int> cases[] = {
      {"1e300", INT32_MAX},          {"-1e300", INT32_MIN}, {"4294967296", INT32_MAX}, {"-4294967296", INT32_MIN},
      {"18446744073709551615", INT32_MAX}, {"-5", -5},      {"12.0", 12},             {"12.75", 12},
  };
  for (auto [stored, expected] : cases) {
    TempDir dir;
    ASSERT_TRUE(Files::WriteAtomic(dir.File(Prefs::FILE_NAME), std::string("{\"highScore\":") + stored + "}"));
    TestEngine t({.dataDir = dir.Path()});
    EXPECT_EQ(Prefs::Int("highScore"), expected) << stored;
    EXPECT_EQ(Prefs::Int("highScore"), expected) << stored;
    bool inRange = std::string(stored) == "-5" || std::string(stored).rfind("12", 0) == 0;
    EXPECT_EQ(t.log().Count(LogLevel::Warning), inRange ? 0 : 1) << stored;
  }
  TempDir dir;
  ASSERT_TRUE(Files::WriteAtomic(dir.File(Prefs::FILE_NAME), "{\"f\":1e300}"));
  TestEngine t({.dataDir = dir.Path()});
  EXPECT_EQ(Prefs::Float("f"), std::numeric_limits<float>::max());
}

// A prefs file damaged in the middle keeps the best score: from the previous
// copy, else from the values the damaged file still holds.
TEST(Prefs, ABadByteInTheMiddleKeepsTheBestScore) {
  TempDir dir;
  {
    TestEngine t({.dataDir = dir.Path()});
    Prefs::SetInt("highScore", 250);
    Prefs::SetString("name", "ace");
    Prefs::SetInt("games", 7);
  }
  std::string text;
  ASSERT_TRUE(Files::ReadText(dir.File(Prefs::FILE_NAME), text));
  std::string damaged = text;
  damaged[damaged.find("\"name\"") - 1] = '#';  // the comma before "name"
  ASSERT_TRUE(Files::WriteAtomic(dir.File(Prefs::FILE_NAME), damaged));
  {
    TestEngine t({.dataDir = dir.Path()});
    EXPECT_EQ(Prefs::Int("highScore"), 250);
    EXPECT_EQ(Prefs::Int("games", -1), -1);  // the previous copy: before the last change
    EXPECT_EQ(t.log().CountContaining(LogLevel::Error, "using the previous copy prefs.json.bak"), 1);
  }
  ASSERT_TRUE(Files::WriteAtomic(dir.File(Prefs::FILE_NAME), damaged));
  ASSERT_TRUE(Files::Delete(dir.File(std::string(Prefs::FILE_NAME) + ".bak")));
  TestEngine t({.dataDir = dir.Path()});
  EXPECT_EQ(Prefs::Int("highScore"), 250);
  EXPECT_EQ(Prefs::Int("games"), 7);
  EXPECT_EQ(t.log().CountContaining(LogLevel::Error, "kept the 3 values that still read"), 1);
}
