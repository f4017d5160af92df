#pragma once
// The hook an online leaderboard would hang off: a persistent object made
// before the first scene loads, told whenever a game ends with a new best
// score. This game talks to no online service, so the hook only reads the
// stored best score. A new best is an event of the game session, so the
// hook follows whichever session is current (one per Gameplay scene).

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
  void UploadHighscore(int highScore);
  void ShowLeaderboard();
  void MaybeAutoconnect();

  /// Calls of MaybeUploadHighscore so far, and the best score it last read.
  int UploadChecks() const { return _uploadChecks; }
  int LastReadHighScore() const { return _lastReadHighScore; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrameUpdate() override { Follow(GameSession::Current()); }

 private:
  /// Listens to `session`'s new best scores instead of the previous one's.
  void Follow(GameSession* session);

  platform::Ref<GameSession> _followed;
  static inline platform::Ref<LeaderboardController> _i;
  int _uploadChecks = 0;
  int _lastReadHighScore = 0;
};

}  // namespace zarnock
