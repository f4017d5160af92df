/*
 * Turns the argument list into a CommandLine struct and holds the help text. One pass over the
 * arguments matches each option by its exact text, takes its value from the next argument, checks
 * it and stores it; a repeated option keeps its last value. The first bad option or value ends the
 * pass with a one-line message. The rule about options that exclude each other waits until the
 * pass is done, so the order they are given in does not matter.
 */
#include "CommandLine.h"

#include "OnlineScores.h"
#include "game/gameplay/PlayerName.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

namespace zarnock {

const char* Usage() {
  return "usage: zarnock [options]\n"
         "  (none)               play in a window, starting at the first scene\n"
         "  --headless           no window and no audio device; simulated time\n"
         "  --touch              run as a phone: on-screen touch buttons, touch hints\n"
         "  --seconds S          headless: stop after S simulated seconds (default 10)\n"
         "  --fps F              headless: simulated frames per second, 3 to 1000 (default 60)\n"
         "  --seed N             seed of the shared random generator (headless default 1)\n"
         "  --scene NAME         start in this scene instead of the first one\n"
         "  --data-dir DIR       where the high score, preferences and key-value store live\n"
         "  --size WxH           window or picture size in pixels, 16 to 8192 a side, at most\n"
         "                       8192x4608 in all (default 1280x720)\n"
         "  --screenshot PATH    headless: write a PNG of the last frame\n"
         "  --input FILE         scripted input, one JSON object a line (keys, pointers, typed text)\n"
         "  --record FILE        write a recording of each game of the run into FILE, one after the other\n"
         "  --replay FILE        play each game recorded in FILE back (window or headless), print its summary line\n"
         "  --content DIR        the designer data folder (default: the built-in one)\n"
         "  --scores-server URL  send each finished game to this online scores service\n"
         "                       (http://host:port; kept for the next runs; \"off\" stops it)\n"
         "  --scores-name NAME   the name shown for your games on the online boards (kept)\n"
         "  --help, --version\n";
}

namespace {
// Takes 1 to 64 characters, so "Level_2" passes while "a/b" and "a.b" fail.
bool IsSceneName(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  // The characters are read as unsigned because isalnum is undefined for negative values, which
  // bytes above 127 would be in a signed char.
  for (unsigned char c : s)
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
  return true;
}
// Succeeds only when strtod consumes the whole string: "2.5" passes, "2.5s" stops at the "s" and
// fails. The isfinite test refuses "inf" and "nan", which strtod accepts, so callers can use plain
// range comparisons. On failure out keeps its value.
bool ParseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}
// A leading sign is refused up front because strtoull takes one and would turn "-1" into the
// largest value. errno is cleared first because a successful call leaves an old error in place,
// and it is what tells an overflow from a true largest value.
bool ParseUnsigned(const std::string& s, uint64_t& out) {
  if (s.empty() || s[0] == '-' || s[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(s.c_str(), &end, 10);
  if (errno != 0 || end != s.c_str() + s.size()) return false;
  out = v;
  return true;
}
// Splits at the first "x": "1280x720" gives 1280 and 720, while "1280x", "x720" and "1x2x3" fail
// in ParseUnsigned.
bool ParseSize(const std::string& s, int& w, int& h) {
  auto x = s.find('x');
  if (x == std::string::npos) return false;
  uint64_t a, b;
  if (!ParseUnsigned(s.substr(0, x), a) || !ParseUnsigned(s.substr(x + 1), b)) return false;
  // The side limits are tested before the product, so a * b is at most 8192 * 8192 and cannot
  // overflow. The pixel limit still matters: 8192x8192 passes the side tests but has 67108864
  // pixels, over the 37748736 allowed.
  if (a < MIN_SIDE || b < MIN_SIDE || a > MAX_SIDE || b > MAX_SIDE || a * b > MAX_PIXELS) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}
}  // namespace

// Fills out as it goes, so on false it may hold options stored earlier and even the refused value.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
  std::set<std::string> seen;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only option words get here, since the lambda below steps over the values: in "--replay
    // --seed" the second word is a file name and does not count as a seed option.
    seen.insert(a);
    // Takes the next argument whatever it looks like and moves i on, so the loop does not read it
    // as an option. An option that comes last has nothing to take and fails.
    auto value = [&](std::string& v) -> bool {
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") out.headless = true;
    else if (a == "--touch") out.touch = true;
    else if (a == "--help" || a == "-h") out.help = true;
    else if (a == "--version") out.version = true;
    else if (a == "--seconds") {
      if (!value(v)) return false;
      if (!ParseDouble(v, out.seconds) || out.seconds <= 0 || out.seconds > 1e6) {
        error = "--seconds: expected a positive number of seconds, got \"" + v + "\"";
        return false;
      }
    } else if (a == "--fps") {
      if (!value(v)) return false;
      if (!ParseDouble(v, out.fps) || out.fps < MIN_FPS || out.fps > MAX_FPS) {
        error = "--fps: expected frames per second between " + std::to_string(static_cast<int>(MIN_FPS)) + " and " +
                std::to_string(static_cast<int>(MAX_FPS)) + ", got \"" + v + "\"";
        return false;
      }
    } else if (a == "--seed") {
      if (!value(v)) return false;
      if (!ParseUnsigned(v, out.seed)) {
        error = "--seed: expected a non-negative integer, got \"" + v + "\"";
        return false;
      }
      // A given seed of 1 equals the default, so this flag is what tells the two apart.
      out.seedGiven = true;
    } else if (a == "--scene") {
      if (!value(out.scene)) return false;
      if (!IsSceneName(out.scene)) {
        error = "--scene: expected a scene name (letters, digits, _ and -), got \"" + out.scene + "\"";
        return false;
      }
    } else if (a == "--data-dir") {
      if (!value(out.dataDir)) return false;
      if (out.dataDir.empty()) { error = "--data-dir: expected a folder"; return false; }
    } else if (a == "--size") {
      if (!value(v)) return false;
      if (!ParseSize(v, out.width, out.height)) {
        error = "--size: expected WxH in pixels (" + std::to_string(MIN_SIDE) + " to " + std::to_string(MAX_SIDE) +
                " each, at most " + std::to_string(MAX_PIXELS / 1000000) + " million pixels), got \"" + v + "\"";
        return false;
      }
    } else if (a == "--screenshot") {
      if (!value(out.screenshot)) return false;
      if (out.screenshot.empty()) { error = "--screenshot: expected a file path"; return false; }
    } else if (a == "--input") {
      if (!value(out.inputFile)) return false;
      if (out.inputFile.empty()) { error = "--input: expected a file path"; return false; }
    } else if (a == "--record" || a == "--replay") {
      std::string& file = a == "--record" ? out.recordFile : out.replayFile;
      if (!value(file)) return false;
      if (file.empty()) { error = a + ": expected a file path"; return false; }
    } else if (a == "--content") {
      if (!value(out.contentDir)) return false;
    } else if (a == "--scores-server") {
      if (!value(out.scoresServer)) return false;
      std::string why;
      if (out.scoresServer != "off" && !ValidScoresServer(out.scoresServer, why)) {
        error = "--scores-server: " + why;
        return false;
      }
    } else if (a == "--scores-name") {
      if (!value(out.scoresName)) return false;
      std::string why;
      // The cleaned name replaces the typed one; an empty result means refusal, with the reason in
      // why.
      out.scoresName = CleanPlayerName(out.scoresName, why);
      if (out.scoresName.empty()) {
        error = "--scores-name: " + why;
        return false;
      }
    } else {
      error = "unknown option \"" + a + "\"";
      return false;
    }
  }
  // An empty --replay value was refused above, so a non-empty path means the option was given.
  // --headless, --screenshot and --content stay allowed beside it.
  if (!out.replayFile.empty()) {
    // The recording fixes everything that decides how the run plays out,
    // and a replay never touches the player's own data folder.
    for (const char* fixed : {"--seed", "--scene", "--size", "--touch", "--fps", "--seconds", "--input", "--record",
                              "--data-dir", "--scores-server", "--scores-name"}) {
      if (seen.count(fixed)) {
        error = std::string("--replay plays the recording's own seed, scene, size, input and frame times; ") + fixed +
                " cannot be combined with it";
        return false;
      }
    }
  }
  return true;
}

}  // namespace zarnock
