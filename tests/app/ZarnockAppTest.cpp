// The zarnock executable's command line, run as a player would run it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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
