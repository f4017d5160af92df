/*
 * Keeps one persistent component subscribed to whichever game session is current and records that
 * session's game on the local scores board. Enabling subscribes to changes of the current session
 * and at once follows the one already there; a change moves both event subscriptions from the old
 * session to the new. A report comes through the ship event or the static entry, and the reported
 * session is remembered, so both paths together add one entry.
 */
#include "game/screens/LeaderboardController.h"

#include "game/gameplay/GameConfig.h"
#include "game/gameplay/GameStart.h"
#include "game/gameplay/ScoreController.h"
#include "game/gameplay/ScoresBoard.h"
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
  object->Add<LeaderboardController>();
}

void LeaderboardController::OnEnabled() {
  _i = this;
  GameSession::CurrentChanged().Subscribe(platform::Callback::Of<&LeaderboardController::FollowCurrent>(this));
  FollowCurrent();
}

void LeaderboardController::OnDisabled() {
  // Another instance may have been enabled since and taken the slot, so only its present holder
  // clears it.
  if (_i.Get() == this) _i = nullptr;
  GameSession::CurrentChanged().Unsubscribe(platform::Callback::Of<&LeaderboardController::FollowCurrent>(this));
  Follow(nullptr);
}

void LeaderboardController::Follow(GameSession* session) {
  // Repeat calls are normal, since ReportFinishedGame may name the session already followed; its
  // subscriptions then stay as they are.
  if (_followed.Get() == session) return;
  auto best = platform::Callback::Of<&LeaderboardController::MaybeUploadHighscore>(this);
  auto game = platform::Callback::Of<&LeaderboardController::ReportGame>(this);
  if (GameSession* old = _followed.Get()) {
    old->onHighscoreChanged.Unsubscribe(best);
    old->onShipDestroyed.Unsubscribe(game);
  }
  _followed = session;
  if (session) {
    session->onHighscoreChanged.Subscribe(best);
    session->onShipDestroyed.Subscribe(game);
  }
}

void LeaderboardController::ReportFinishedGame(GameSession& session) {
  LeaderboardController* self = I();
  if (!self) return;
  // ReportGame takes no argument and reads the followed session, so the given one has to be
  // followed first.
  self->Follow(&session);
  self->ReportGame();
}

void LeaderboardController::ReportGame() {
  GameSession* session = _followed.Get();
  // A watched recording is no game of the player's.
  if (!session || _reported.Get() == session || GameStart::Watching()) return;
  // Marked before the board is written: a second report of this session returns above and leaves
  // _lastBoardPlace as the first one set it.
  _reported = session;
  BoardEntry game;
  game.score = session->Score();
  game.highestMultiplier = session->Scoring().highestMultiplier;
  game.largestClump = session->Scoring().largestClump;
  game.timeSurvived = ScoreController::TimeSurvived(*session);
  game.date = ScoresBoard::Today();
  game.recording = ScoresBoard::RecordingIdFor(GameStart::Seed());
  _lastBoardPlace = ScoresBoard::Report(game);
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
