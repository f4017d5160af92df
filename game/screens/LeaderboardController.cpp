#include "game/screens/LeaderboardController.h"

#include "game/gameplay/GameConfig.h"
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
  Follow(GameSession::Current());
}

void LeaderboardController::OnDisabled() {
  if (_i.Get() == this) _i = nullptr;
  Follow(nullptr);
}

void LeaderboardController::Follow(GameSession* session) {
  if (_followed.Get() == session) return;
  auto cb = platform::Callback::Of<&LeaderboardController::MaybeUploadHighscore>(this);
  if (GameSession* old = _followed.Get()) old->onHighscoreChanged.Unsubscribe(cb);
  _followed = session;
  if (session) session->onHighscoreChanged.Subscribe(cb);
}

void LeaderboardController::MaybeUploadHighscore() {
  ++_uploadChecks;
  _lastReadHighScore = GameConfig::HighScore();
}

void LeaderboardController::UploadHighscore(int) {}

void LeaderboardController::ShowLeaderboard() {}

void LeaderboardController::MaybeAutoconnect() {}

ZK_COMPONENT(LeaderboardController, "LeaderboardController");
ZK_LOAD_HOOK(0, &LeaderboardController::Init);

}  // namespace zarnock
