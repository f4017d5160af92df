#pragma once
// Plays a game recording back and checks how it ends.
//
// GameReplayer is the input step hook of a replay: from the frame the game
// begins on, the input step gets the recorded events of the game's frame in
// place of whatever the window or a script delivered, the input starts from
// what the recording says was held, and the screen keeps the recorded size.
// The caller runs each frame with the recorded frame time
// (Recording::DtOfFrame). Installed from construction to destruction, in
// place of the hook installed before (a recorder), which it puts back.
//
// VerifyGame is the whole check, for the command line and for a server that
// links this library: recording bytes in, a verdict out. It starts an engine
// of its own (headless, in a throwaway data folder), so it runs one at a
// time in a process, on one thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Recording.h"
#include "platform/core/Input.h"
#include "platform/core/Json.h"

namespace platform {
class Engine;
}

namespace zarnock {

class GameReplayer : public platform::InputStepHook {
 public:
  /// `game` must outlive the replayer. The game it plays is the next one
  /// to begin (GameStart) after construction.
  explicit GameReplayer(const Recording& game);
  ~GameReplayer() override;
  GameReplayer(const GameReplayer&) = delete;
  GameReplayer& operator=(const GameReplayer&) = delete;

  void OnInputStep(std::vector<platform::InputEvent>& events) override;
  /// The game's frame that the engine runs now (1 = its first), 0 before it began.
  uint64_t GameFrame() const;
  /// The player (not the recording) pressed Escape, Backspace, a mouse
  /// button or a touch since the replay began: a watch ends on it.
  bool StopAsked() const { return _stopAsked; }

 private:
  const Recording& _game;
  platform::InputStepHook* _before;
  bool _stopAsked = false;
  uint64_t _countBefore;
  uint64_t _startFrame = 0;
  size_t _nextEvent = 0;
  size_t _nextSize = 0;
  int _width, _height;
};

enum class ReplayOutcome {
  Verified,         // it ended with the recorded summary
  Mismatch,         // it ended otherwise
  OtherSimulation,  // made by another simulation version: not replayed
  OtherContent,     // made with other game content: not replayed
  Malformed,        // no game recording (the reason names the line)
  CannotRun,        // this build could not play it (no content, no data folder, no window)
  Stopped,          // the window was closed before the end
};
const char* OutcomeName(ReplayOutcome outcome);

struct GameVerdict {
  ReplayOutcome outcome = ReplayOutcome::Malformed;
  std::string reason;               // what went wrong; empty when verified
  nlohmann::ordered_json summary;   // how the replay ended (Verified, Mismatch)
  nlohmann::ordered_json claimed;   // the recording's own summary
  bool Verified() const { return outcome == ReplayOutcome::Verified; }
};

struct ReplayOptions {
  std::string contentDir;      // the designer data
  std::string contentVersion;  // its ContentVersion; empty: computed from contentDir
  uint64_t maxFrames = 0;      // longer games are refused as malformed; 0: Recording::MAX_FRAMES
  bool window = false;         // play in a window (paced by `pace`) instead of headless
  std::string screenshot;      // headless: a PNG of the last frame
  /// Called after every frame with its dt (a window paces itself here).
  std::function<void(double dt)> afterFrame;
};

/// Whether this build may replay `game`: Verified (meaning: go ahead) or
/// OtherSimulation / OtherContent / Malformed with the reason.
GameVerdict CheckGame(const Recording& game, const ReplayOptions& options);
/// Replays one parsed game in an engine of its own.
GameVerdict ReplayGame(const Recording& game, const ReplayOptions& options);
/// Parses, checks and replays the bytes of one game recording.
GameVerdict VerifyGame(std::string_view bytes, const ReplayOptions& options);

/// The summaries compare as values (member order aside).
bool SameSummary(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);

}  // namespace zarnock
