// The zarnock executable's command line, run as a player would run it.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Processes.h"
#include "TestEngine.h"
#include "platform/core/Json.h"

using testing_support::LastLine;

namespace {

testing_support::ProcessResult Zarnock(const std::string& args) { return testing_support::RunZarnock(args); }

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
                       "--seed -3", "--size 12x", "--size 100", "--scene NoSuchScene --headless"};
  for (const char* args : bad) EXPECT_EQ(Zarnock(args).status, 2) << args;
  EXPECT_EQ(Zarnock("--headless --input " + dir.File("bad-input.txt")).status, 2);
  EXPECT_EQ(Zarnock("--headless --input " + dir.File("missing.txt")).status, 2);
  EXPECT_EQ(Zarnock("--help").status, 0);
  EXPECT_EQ(Zarnock("--version").out.rfind("zarnock ", 0), 0u);
}
