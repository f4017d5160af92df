#pragma once
// Records the games of a run as they are played, one recording per game
// (Recording.h): from the frame its "Gameplay" scene loads to its last
// frame, each frame's real duration, the screen size and every input event
// the frame's input step applies (window, scripted or touch alike), through
// the input step hook. Installed from construction to destruction; one at a
// time. The frame loop calls AfterFrame after every frame.
//
// A game the local board takes keeps its recording in the data folder
// ("games/<id>.jsonl", ScoresBoard), written once its card is up and again
// when it ends; recordings of games that left the board are deleted then.
// Watched games (GameStart::Watching) are not recorded.

#include <string>
#include <utility>
#include <vector>

#include "Recording.h"
#include "game/gameplay/GameStart.h"
#include "platform/core/Input.h"
#include "platform/core/Ref.h"

namespace zarnock {

class GameSession;

class GameRecorder : public platform::InputStepHook {
 public:
  /// `content`: the content version; `touch`: the run plays in the touch
  /// form; `keepRun`: keep the text of every ended game for RunText (else
  /// only the current or last game is kept).
  GameRecorder(std::string content, bool touch, bool keepRun);
  ~GameRecorder() override;
  GameRecorder(const GameRecorder&) = delete;
  GameRecorder& operator=(const GameRecorder&) = delete;

  void OnInputStep(std::vector<platform::InputEvent>& events) override;
  /// Takes the game's result as the frame left it, and sees whether its
  /// game-over card has been up long enough to count as over.
  void AfterFrame();
  /// Ends the current game at the frame reached (the run is quitting).
  void Close();

  /// Real seconds after the ship's destruction at which the game counts as
  /// over for saving: the game-over card is up and time has stopped.
  static constexpr double GAME_OVER_SAVE_DELAY = 2.0;
  /// True once when a game has just ended worth saving: its game-over card
  /// has been up for GAME_OVER_SAVE_DELAY, or its scene was left (or
  /// replaced by the next game's), or Close was called.
  bool TakeGameEnded() { return std::exchange(_gameEnded, false); }

  /// A game is being recorded (or the last one was kept after its end).
  bool HasGame() const { return _haveGame; }
  /// The current game, or the last one once it has ended, with its frames
  /// and result so far.
  const Recording& Game();
  /// Every game of the run so far, one recording after the other (the
  /// --record file; with keepRun).
  std::string RunText();

 private:
  void Begin(uint64_t frame);
  void End();
  /// A game the board took keeps its recording in the data folder, and
  /// recordings of games no longer on the board go (off the frame).
  void KeepForBoard();

  std::string _content;
  bool _touch;
  bool _keepRun;
  Recording _game;
  bool _haveGame = false;
  bool _open = false;  // _game is still being played
  uint64_t _startFrame = 0;
  uint64_t _gameCount = 0;  // GameStart::Count() when _game began
  double _startTime = 0;    // unscaled time of the game's first frame
  platform::Ref<GameSession> _session;
  GameResult _result;
  std::string _finished;  // the text of the run's ended games
  bool _gameEnded = false;
  double _shipDestroyedAt = -1;  // real time the game's ship was destroyed; < 0 before
  bool _gameOverTold = false;
};

}  // namespace zarnock
