#pragma once
// A recorded run: enough to play a game again frame for frame. One JSON
// object a line, like the headless input script:
//
//   {"recording":"zarnock","version":1,"content":"3f2a...","seed":7,"scene":"","size":[1280,720],"touch":false,"prefs":{...}}
//   {"f":1,"dt":0.016666666666666666}             frames from 1 on last dt seconds
//   {"f":12,"t":0.2,"key":"Up","down":true}
//   {"f":30,"t":0.5,"pointer":0,"x":640,"y":360,"phase":"down"}   touch 0..9
//   {"f":31,"t":0.5,"pointer":-1,"x":640,"y":360}                 mouse moves
//   {"f":31,"t":0.5,"button":0,"down":true}                       mouse button
//   {"f":40,"t":0.65,"wheel":-1}
//   {"f":50,"t":0.8,"releaseAll":true}                            focus lost
//   {"f":60,"size":[800,600]}                                     screen resized
//   {"end":600,"lastGame":1,"summary":{...}}
//
// "f" is the frame (1 = the first) whose input step applies the event; "t"
// is that frame's real time in seconds, for readers (replay goes by frame).
// x, y are pixels of the frame's screen, origin top-left. "content" is the
// version of the designer data (ContentVersion); a recording is only
// replayed by a build with the same content. "prefs" is the preferences
// store as the run found it. "lastGame" is the frame in which the run's last
// game began (0: none); "summary" is the summary line at the end.
// Lines are in frame order; the end line comes last.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Json.h"

namespace zarnock {

struct Recording {
  static constexpr const char* KIND = "zarnock";
  static constexpr int VERSION = 1;
  /// Longest run a recording may describe (about 80 days at 144 frames a second).
  static constexpr uint64_t MAX_FRAMES = 1'000'000'000;

  struct DtChange {
    uint64_t frame = 1;  // this frame and the following ones last
    double dt = 0;       // seconds
  };
  struct SizeChange {
    uint64_t frame = 1;
    int width = 0, height = 0;
  };
  struct Event {
    uint64_t frame = 1;
    double t = 0;
    platform::InputEvent input;
  };

  std::string content;
  uint64_t seed = 0;
  std::string scene;  // "" = the build's first scene
  int width = 0, height = 0;
  bool touch = false;  // played in the touch form (--touch)
  nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
  std::vector<DtChange> dts;
  std::vector<SizeChange> sizes;
  std::vector<Event> events;
  uint64_t frames = 0;
  uint64_t lastGame = 0;
  nlohmann::ordered_json summary;  // null when the run ended without one

  /// The dt of a frame (1-based); 0 before the first change.
  double DtOfFrame(uint64_t frame) const;
};

/// Reads a recording; on a bad or truncated file returns false with
/// "FILE:LINE: what" in `error`. Pure: touches nothing but its arguments.
bool ParseRecording(const std::string& text, const std::string& file, Recording& out, std::string& error);

/// The text of a recording, as ParseRecording reads it.
std::string FormatRecording(const Recording& recording);

}  // namespace zarnock
