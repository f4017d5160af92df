#pragma once
// Records a run as it is played: each frame's real duration, the screen
// size and every input event the frame's input step applies (window,
// scripted or touch alike), through the input step hook. Installed from
// construction to destruction; one at a time.

#include <string>

#include "Recording.h"
#include "platform/core/Input.h"
#include "platform/core/Ref.h"

namespace zarnock {

class GameSession;

class RunRecorder : public platform::InputStepHook {
 public:
  /// The recording's header: content version, seed, first scene, starting
  /// screen size and preferences.
  explicit RunRecorder(Recording header);
  ~RunRecorder() override;
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;

  void OnInputStep(std::vector<platform::InputEvent>& events) override;

  /// Writes the run so far (every frame begun, and the summary line as it
  /// reads now) atomically to `path`; false, with a warning logged, when
  /// the file cannot be written.
  bool Save(const std::string& path);
  /// The same off the frame: the run so far is taken now and written by
  /// the save queue; a failure is logged when its result arrives.
  void SaveInBackground(const std::string& path);
  /// Real seconds after the ship's destruction at which the game counts as
  /// over for saving: the game-over card is up and time has stopped.
  static constexpr double GAME_OVER_SAVE_DELAY = 2.0;

  /// True once when a game has just ended worth saving: its game-over card
  /// has been up for GAME_OVER_SAVE_DELAY, or its scene was left (or
  /// replaced by the next game's).
  bool TakeGameEnded() { return std::exchange(_gameEnded, false); }
  const Recording& Current() const { return _recording; }

 private:
  /// The recording with the frames and the summary as they are now.
  const Recording& SoFar();

  Recording _recording;
  platform::Ref<GameSession> _game;
  bool _inGame = false;
  bool _gameEnded = false;
  double _shipDestroyedAt = -1;  // real time the current game's ship was destroyed; < 0 before
  bool _gameOverTold = false;
};

}  // namespace zarnock
