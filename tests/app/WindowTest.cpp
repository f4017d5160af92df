// The window mode of the executable (under a virtual X server when one can
// be started) and the headless picture it writes instead.

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "tests/support/TestEngine.h"

using testing_support::TempDir;

namespace {

struct ShellRun {
  int status = -1;
  std::string output;  // stdout and stderr
};

ShellRun Shell(const std::string& command) {
  ShellRun r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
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
  ShellRun r = Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR='" + data.Path() + "' timeout 30 " +
                Binary() + " --data-dir '" + data.Path() + "'");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("zarnock: no display available"), std::string::npos) << r.output;
}

TEST(Window, OpensUnderXvfbAndQuitsWhenTheWindowIsClosed) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir data;
  // The window asks itself to close after 30 frames, through the same event
  // the window manager's close button sends; nothing else ends the run, so
  // a broken close path shows up as the timeout's status 124.
  ShellRun r = Shell("ZARNOCK_CLOSE_AFTER_FRAMES=30 timeout 60 xvfb-run -a -s '-screen 0 800x600x24' " + Binary() +
                " --size 320x180 --data-dir '" + data.Path() + "'");
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST(Window, HeadlessScreenshotHasTheRequestedSize) {
  TempDir dir;
  std::string png = dir.File("out.png");
  ShellRun r = Shell(Binary() + " --headless --seconds 2 --size 640x360 --screenshot '" + png + "' --data-dir '" + dir.Path() +
                "'");
  ASSERT_EQ(r.status, 0) << r.output;
  int w = 0, h = 0, channels = 0;
  ASSERT_TRUE(stbi_info(png.c_str(), &w, &h, &channels)) << r.output;
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
}

}  // namespace
