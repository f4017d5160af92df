#pragma once
// The zarnock command line.

#include <cstdint>
#include <string>
#include <vector>

namespace zarnock {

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
  std::string contentDir;
  bool help = false;
  bool version = false;
};

/// Parses argv. On a bad option or value returns false with a one-line
/// message in `error`.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);
const char* Usage();

}  // namespace zarnock
