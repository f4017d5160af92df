// The window mode of the executable (under a virtual X server when one can
// be started) and the headless picture it writes instead.

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>


#include "Processes.h"
#include "platform/core/Json.h"
#include "tests/support/TestEngine.h"

using testing_support::TempDir;

namespace {

testing_support::ProcessResult Shell(const std::string& command) {
  return testing_support::RunCommand(command + " 2>&1");
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / program)) return true;
  }
  return false;
}

std::string Binary() { return std::string("'") + ZARNOCK_BINARY + "'"; }

TEST(Window, WithoutADisplayExitsWithOneLineError) {
  TempDir data;
  auto r = Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR='" + data.Path() + "' timeout -k 10 30 " +
                Binary() + " --data-dir '" + data.Path() + "'");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("zarnock: no display available"), std::string::npos) << r.out;
}

TEST(Window, OpensUnderXvfbAndQuitsWhenTheWindowIsClosed) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir data;
  // The window asks itself to close after 30 frames, through the same event
  // the window manager's close button sends; nothing else ends the run, so
  // a broken close path shows up as the timeout's status 124.
  auto r = Shell("ZARNOCK_CLOSE_AFTER_FRAMES=30 timeout -k 10 60 xvfb-run -a -s '-screen 0 800x600x24' " + Binary() +
                " --size 320x180 --data-dir '" + data.Path() + "'");
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST(Window, AWindowRecordingReplaysHeadlessToTheSameSummary) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir;
  std::ofstream(dir.File("input.jsonl")) << R"({"t":0.3,"key":"Up","down":true}
{"t":0.9,"key":"Up","down":false}
{"t":1.2,"pointer":0,"x":40,"y":160,"phase":"down"}
{"t":2.0,"pointer":0,"x":40,"y":160,"phase":"up"}
{"t":2.2,"key":"Right","down":true}
{"t":3.0,"key":"Right","down":false}
)";
  // Real frame times, whatever the machine makes of them.
  auto played = Shell("ZARNOCK_CLOSE_AFTER_FRAMES=500 timeout -k 10 60 xvfb-run -a -s '-screen 0 800x600x24' " + Binary() +
                      " --size 320x180 --scene Gameplay --input '" + dir.File("input.jsonl") + "' --data-dir '" +
                      dir.File("data") + "' --record '" + dir.File("window.jsonl") + "'");
  ASSERT_EQ(played.status, 0) << played.out;
  std::ifstream in(dir.File("window.jsonl"));
  std::string line, last;
  while (std::getline(in, line)) if (!line.empty()) last = line;
  auto recorded = platform::Json::parse(last);
  ASSERT_TRUE(recorded.contains("summary")) << last;
  EXPECT_GE(recorded["end"].get<int>(), 500);

  // The run's own file, and the last game the window keeps in the data folder.
  for (const std::string& file : {dir.File("window.jsonl"), dir.File("data/last-game.jsonl")}) {
    auto replayed = Shell(Binary() + " --headless --replay '" + file + "' 2>/dev/null");
    EXPECT_EQ(replayed.status, 0) << file << "\n" << replayed.out;
    EXPECT_EQ(platform::Json::parse(testing_support::LastLine(replayed.out)), recorded["summary"]) << file;
  }
}

TEST(Window, ReplaysAGameRecordingToTheSameSummary) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir;
  // From the menu: Enter starts the game; its recording holds the game alone.
  std::ofstream(dir.File("input.jsonl")) << R"({"t":0.5,"key":"Enter","down":true}
{"t":0.6,"key":"Enter","down":false}
{"t":2.0,"key":"Up","down":true}
{"t":2.6,"key":"Up","down":false}
)";
  auto played = Shell(Binary() + " --headless --seconds 4 --size 320x180 --input '" + dir.File("input.jsonl") +
                      "' --data-dir '" + dir.File("data") + "' --record '" + dir.File("game.jsonl") + "' 2>/dev/null");
  ASSERT_EQ(played.status, 0) << played.out;
  auto replayed = Shell("timeout 60 xvfb-run -a -s '-screen 0 800x600x24' " + Binary() + " --replay '" +
                        dir.File("game.jsonl") + "' 2>/dev/null");
  EXPECT_EQ(replayed.status, 0) << replayed.out;
  auto run = platform::Json::parse(testing_support::LastLine(played.out));
  EXPECT_EQ(run["scene"], "Gameplay");
  auto game = platform::Json::parse(testing_support::LastLine(replayed.out));
  ASSERT_TRUE(game.contains("score")) << replayed.out;
  for (const auto& [key, value] : game.items()) EXPECT_EQ(value, run[key]) << key;
}

TEST(Window, HeadlessScreenshotHasTheRequestedSize) {
  TempDir dir;
  std::string png = dir.File("out.png");
  auto r = Shell(Binary() + " --headless --seconds 2 --size 640x360 --screenshot '" + png + "' --data-dir '" + dir.Path() +
                "'");
  ASSERT_EQ(r.status, 0) << r.out;
  int w = 0, h = 0, channels = 0;
  ASSERT_TRUE(stbi_info(png.c_str(), &w, &h, &channels)) << r.out;
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
}

}  // namespace
