#pragma once
// A recorded game: enough to play one game again frame for frame, from the
// load of its "Gameplay" scene to its last frame. One JSON object a line,
// like the headless input script:
//
//   {"recording":"zarnock-game","version":2,"simulation":2,"content":"3f2a...","seed":7,"size":[1280,720],"touch":false,"prefs":{...},"held":[...]}
//   {"f":1,"dt":0.016666666666666666}             frames from 1 on last dt seconds
//   {"f":12,"t":0.2,"key":"Up","down":true}
//   {"f":30,"t":0.5,"pointer":0,"x":640,"y":360,"phase":"down"}   touch 0..9
//   {"f":31,"t":0.5,"pointer":-1,"x":640,"y":360}                 mouse moves
//   {"f":31,"t":0.5,"button":0,"down":true}                       mouse button
//   {"f":40,"t":0.65,"wheel":-1}
//   {"f":50,"t":0.8,"releaseAll":true}                            focus lost
//   {"f":60,"size":[800,600]}                                     screen resized
//   {"end":600,"summary":{"score":12,"multiplier":3,...}}
//
// "f" is the game's frame (1 = the one its scene loaded in) whose input step
// applies the event; "t" is that frame's real time in seconds since the
// game began, for readers (replay goes by frame). x, y are pixels of the
// frame's screen, origin top-left. "simulation" is the version of the rules
// and the engine's results (SIMULATION_VERSION), "content" the version of
// the designer data (ContentVersion): a recording is only replayed by a
// build with both the same. "seed" is the game's own seed. "size" is within
// --size's limits. "prefs" is the preferences store as the game found it (its
// values in use, recovered ones too), at most MAX_PREFS_BYTES. "held" is what was held as the
// game began (keys, mouse buttons, touches, the mouse's place), as event
// objects without "f" and "t". "summary" is the game's result at its end
// (GameSummary). Lines are in frame order; the end line comes last. A game
// longer than MAX_SECONDS of game time or MAX_FRAMES frames is refused, as is
// a NUL byte anywhere; members of a line that no reader takes are ignored,
// whatever they hold.
//
// A file may hold several games, one recording after the other (the
// recording of a run).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Json.h"

namespace zarnock {

struct Recording {
  static constexpr const char* KIND = "zarnock-game";
  static constexpr int VERSION = 2;
  /// The kind of the whole-run recordings of format 1, which are refused.
  static constexpr const char* OLD_KIND = "zarnock";
  /// The bounds of a game that may be replayed (and so of the work a
  /// recording from anyone may ask of a replay): at most MAX_SECONDS of
  /// game time - two hours, far past any game played - in at most
  /// MAX_FRAMES frames, two hours at the fastest headless rate (1000 frames
  /// a second). Longer ones are refused as malformed, unplayed.
  static constexpr double MAX_SECONDS = 2 * 3600;
  static constexpr uint64_t MAX_FRAMES = 2 * 3600 * 1000;
  /// The most the header's preferences may take, written out.
  static constexpr size_t MAX_PREFS_BYTES = 64 * 1024;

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

  int simulation = 0;
  std::string content;
  uint64_t seed = 0;  // the game's seed
  int width = 0, height = 0;
  bool touch = false;  // played in the touch form (--touch)
  nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
  std::vector<platform::InputEvent> held;  // held as the game began
  std::vector<DtChange> dts;
  std::vector<SizeChange> sizes;
  std::vector<Event> events;
  uint64_t frames = 0;
  nlohmann::ordered_json summary = nlohmann::ordered_json::object();

  /// The dt of a frame (1-based); 0 before the first change.
  double DtOfFrame(uint64_t frame) const;
  /// The game time the recorded frames add up to, in seconds.
  double Seconds() const;

  /// Preferences fit for a header: `prefs` whole when it takes at most
  /// MAX_PREFS_BYTES written out, else as many of its members, in order,
  /// as fit.
  static nlohmann::ordered_json PrefsWithin(const nlohmann::ordered_json& prefs);
};

/// Reads a file of one or more game recordings; on a bad or truncated file
/// returns false with "FILE:LINE: what" in `error`. Pure: touches nothing
/// but its arguments.
bool ParseRecordings(std::string_view text, const std::string& file, std::vector<Recording>& out, std::string& error);
/// The same for a file that must hold exactly one game.
bool ParseRecording(std::string_view text, const std::string& file, Recording& out, std::string& error);

/// The text of a recording, as ParseRecording reads it.
std::string FormatRecording(const Recording& recording);

}  // namespace zarnock
