#pragma once
// Plays the board's games in the running game (GameWatch): between frames
// it takes a watch request, reads the game's recording from the data folder
// and loads "Gameplay" with the recording's seed, screen and input
// (GameReplayer); while it plays, the frame loop runs each frame with the
// recorded frame time. At the recording's end, or when the player presses
// Escape, Backspace, a mouse button or a touch, the menu opens on the board
// again. A missing or damaged recording, or one of another simulation or
// content version, is told on the board instead.

#include <memory>
#include <string>

#include "GameReplay.h"
#include "Recording.h"

namespace platform {
class Engine;
}

namespace zarnock {

class GameWatcher {
 public:
  /// `contentVersion`: the version of the content the game plays.
  explicit GameWatcher(std::string contentVersion);
  ~GameWatcher();
  GameWatcher(const GameWatcher&) = delete;
  GameWatcher& operator=(const GameWatcher&) = delete;

  /// Before a frame: starts a requested watch. Returns the time the frame
  /// is to last: the recorded one while watching, else `realDt`.
  double BeforeFrame(double realDt);
  /// After a frame: ends a watch that is over.
  void AfterFrame();
  bool Watching() const { return _replayer != nullptr; }

  /// How the last watch ended: the game's summary at its end (null when it
  /// was stopped early), and whether it agreed with its recording.
  const nlohmann::ordered_json& LastSummary() const { return _lastSummary; }
  bool LastAgreed() const { return _lastAgreed; }

 private:
  void Start(const std::string& id);
  void Stop(bool atTheEnd);

  std::string _contentVersion;
  Recording _game;
  std::unique_ptr<GameReplayer> _replayer;
  nlohmann::ordered_json _lastSummary;
  bool _lastAgreed = false;
  int _widthBefore = 0, _heightBefore = 0;  // the screen's own size, put back after the watch
};

}  // namespace zarnock
