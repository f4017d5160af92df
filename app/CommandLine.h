#pragma once
// The zarnock command line.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Time.h"

namespace zarnock {

/// Ranges of the options. A frame longer than the engine's longest frame
/// would be cut short and the run would simulate less than --seconds asks,
/// so --fps starts where a frame fits.
inline constexpr double MIN_FPS = 1.0 / platform::Clock::MAX_FRAME_DT;
inline constexpr double MAX_FPS = 1000;
inline constexpr uint64_t MIN_SIDE = 16;
inline constexpr uint64_t MAX_SIDE = 8192;
/// A picture this large takes a few hundred megabytes to draw.
inline constexpr uint64_t MAX_PIXELS = 8192ull * 4608ull;

struct CommandLine {
  bool headless = false;
  bool touch = false;
  double seconds = 10;
  double fps = 60;
  uint64_t seed = 1;
  bool seedGiven = false;
  std::string scene;
  std::string dataDir;
  int width = 1280, height = 720;
  std::string screenshot;
  std::string inputFile;
  std::string recordFile;
  std::string replayFile;
  std::string contentDir;
  std::string scoresServer;  // "" = as stored; "off" = turn online scores off
  std::string scoresName;
  bool help = false;
  bool version = false;
};

/// Parses argv. On a bad option or value returns false with a one-line
/// message in `error`.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);
const char* Usage();

}  // namespace zarnock
