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
  /// True once after a game has ended and its scene was left (or replaced
  /// by the next game's) since the last call.
  bool TakeGameLeft() { return std::exchange(_gameLeft, false); }
  const Recording& Current() const { return _recording; }

 private:
  Recording _recording;
  platform::Ref<GameSession> _game;
  bool _inGame = false;
  bool _gameLeft = false;
};

}  // namespace zarnock
