#include "game/screens/LeaderboardController.h"

#include "game/gameplay/GameConfig.h"
#include "game/screens/GameplayUI.h"
#include "platform/core/Event.h"
#include "platform/core/LoadHooks.h"
#include "platform/core/Object.h"

namespace zarnock {

void LeaderboardController::Describe(platform::TypeBuilder<LeaderboardController>& t) {
  t.Operation("MaybeUploadHighscore", &LeaderboardController::MaybeUploadHighscore);
  t.Operation("ShowLeaderboard", &LeaderboardController::ShowLeaderboard);
}

void LeaderboardController::Init() {
  platform::Object* object = platform::Object::Create(OBJECT_NAME);
  object->SetPersistent(true);
  object->AddComponent<LeaderboardController>();
}

void LeaderboardController::OnEnabled() {
  _i = this;
  GameplayUI::onHighscoreChanged.Subscribe(platform::Callback::Of<&LeaderboardController::MaybeUploadHighscore>(this));
}

void LeaderboardController::OnDisabled() {
  if (_i.Get() == this) _i = nullptr;
  GameplayUI::onHighscoreChanged.Unsubscribe(platform::Callback::Of<&LeaderboardController::MaybeUploadHighscore>(this));
}

void LeaderboardController::MaybeUploadHighscore() {
  ++_uploadChecks;
  _lastReadHighScore = GameConfig::HighScore();
}

void LeaderboardController::UploadHighscore(int) {}

void LeaderboardController::ShowLeaderboard() {}

void LeaderboardController::MaybeAutoconnect() {}

ZK_COMPONENT(LeaderboardController, "LeaderboardController");
// After GameplayUI's reset (-20000), which clears the event this subscribes to.
ZK_LOAD_HOOK(0, &LeaderboardController::Init);

}  // namespace zarnock
