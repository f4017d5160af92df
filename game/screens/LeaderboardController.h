#pragma once
// The hook an online leaderboard would hang off: a persistent object made
// before the first scene loads, told whenever a game ends. Each finished
// game goes on the local best-scores board (ScoresBoard); a new best score
// is read, as an online leaderboard would take it, though this game talks to
// no online service. Both are events of the game session, so the hook
// follows whichever session is current (one per Gameplay scene), told of
// each by GameSession::CurrentChanged.

#include "game/gameplay/GameSession.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class LeaderboardController : public platform::Component {
 public:
  static constexpr const char* OBJECT_NAME = "LeaderboardController";

  static void Describe(platform::TypeBuilder<LeaderboardController>& t);

  /// Load-time hook: creates the persistent "LeaderboardController" object.
  static void Init();
  /// The enabled instance, or nullptr.
  static LeaderboardController* I() { return _i.Get(); }

  /// Reads the stored best score; nothing is uploaded.
  void MaybeUploadHighscore();
  /// Puts the followed session's game on the scores board, once.
  void ReportGame();
  /// Puts `session`'s finished game on the board now (once, however often
  /// asked), through the enabled instance. A game end saves the board first
  /// and the best score after it, in that order on the save queue: a crash
  /// between the two leaves a board whose top is ahead of the best, and the
  /// best is mended from the board when next read (GameConfig::HighScore).
  static void ReportFinishedGame(GameSession& session);
  void UploadHighscore(int highScore);
  void ShowLeaderboard();
  void MaybeAutoconnect();

  /// Calls of MaybeUploadHighscore so far, and the best score it last read.
  int UploadChecks() const { return _uploadChecks; }
  int LastReadHighScore() const { return _lastReadHighScore; }
  /// The board place of the last game reported (0: not on the board).
  int LastBoardPlace() const { return _lastBoardPlace; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void FollowCurrent() { Follow(GameSession::Current()); }
  /// Listens to `session`'s finished game and new best instead of the previous one's.
  void Follow(GameSession* session);

  platform::Ref<GameSession> _followed;
  platform::Ref<GameSession> _reported;  // the session whose game is on the board
  static inline platform::Ref<LeaderboardController> _i;
  int _uploadChecks = 0;
  int _lastReadHighScore = 0;
  int _lastBoardPlace = 0;
};

}  // namespace zarnock
