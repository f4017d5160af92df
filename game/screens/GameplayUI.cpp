/*
 * Runs the end of a game on the gameplay screen. The session's ship-destroyed event leads to
 * HandlePlayerDestroyed, which compares the score with the stored best, reports and saves it,
 * fills in the card and sets the animation graph's parameters. The buttons then feed further
 * parameters to the same graph, whose animations call back into the operations that load a scene,
 * fade the music or play the sound. The order inside HandlePlayerDestroyed matters, because the
 * old best is needed after the new one has been stored.
 */
#include "game/screens/GameplayUI.h"

#include <string>

#include "game/gameplay/GameConfig.h"
#include "game/gameplay/GameStart.h"
#include "game/screens/LeaderboardController.h"
#include "platform/anim/GraphPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIRect.h"
#include "vantrel/SoundController.h"

namespace zarnock {

namespace {
// The note of a new best, in the gold of the best score itself.
constexpr platform::Color NEW_BEST_COLOR{1.0f, 0.82f, 0.4f, 1.0f};
constexpr float NEW_BEST_TEXT_SIZE = 56;  // canvas units, above the note's usual 44
}  // namespace

void GameplayUI::Describe(platform::TypeBuilder<GameplayUI>& t) {
  t.Field("_scoreText", &GameplayUI::_scoreText);
  t.Field("_highScoreText", &GameplayUI::_highScoreText);
  t.Field("_saveNoticeText", &GameplayUI::_saveNoticeText);
  t.Field("_bestNoteText", &GameplayUI::_bestNoteText);
  t.Field("_previousBestShown", &GameplayUI::_previousBestShown);
  t.Field("_scoreAlone", &GameplayUI::_scoreAlone);
  // Buttons and animations find these operations by the string, so a name changed here must change
  // in the scene and animation data too.
  t.Operation("HandlePlayerDestroyed", &GameplayUI::HandlePlayerDestroyed);
  t.Operation("HandleBackToMenuPressed", &GameplayUI::HandleBackToMenuPressed);
  t.Operation("HandleAgainButtonPressed", &GameplayUI::HandleAgainButtonPressed);
  t.Operation("HandleCreditsPressed", &GameplayUI::HandleCreditsPressed);
  t.Operation("HandleBackToGameOverPressed", &GameplayUI::HandleBackToGameOverPressed);
  t.Operation("ReturnToMenu", &GameplayUI::ReturnToMenu);
  t.Operation("Again", &GameplayUI::Again);
  t.Operation("FadeInMusic", &GameplayUI::FadeInMusic);
  t.Operation("FadeOutMusic", &GameplayUI::FadeOutMusic);
  t.Operation("PlayNewBestSound", &GameplayUI::PlayNewBestSound);
}

void GameplayUI::OnCreated() {
  // Without a GraphPlayer the labels are still filled in, but SetParameter and Fire do nothing, so
  // the game-over transitions never start.
  _anim = GetObject()->Find<platform::GraphPlayer>();
  if (!_anim) platform::Log::Error("GameplayUI on \"" + GetObject()->Name() + "\" has no GraphPlayer");
}

void GameplayUI::OnEnabled() {
  if (GameSession* session = _session.Get())
    session->onShipDestroyed.Subscribe(platform::Callback::Of<&GameplayUI::HandlePlayerDestroyed>(this));
}

void GameplayUI::OnDisabled() {
  // The callback is built from the same method and object as in OnEnabled, which is what lets the
  // session match it to the subscription.
  if (GameSession* session = _session.Get())
    session->onShipDestroyed.Unsubscribe(platform::Callback::Of<&GameplayUI::HandlePlayerDestroyed>(this));
}

void GameplayUI::HandlePlayerDestroyed() {
  SetParameter(PARAM_IS_END_GAME, true);
  // Read before SetHighScore below: the previous-best label, the note and the first-game layout
  // all need the old value.
  const int previousBest = GameConfig::HighScore();
  GameSession* session = _session.Get();
  // A missing session counts as a score of 0, which cannot beat a stored best of 0 or more.
  const int score = session ? session->Score() : 0;
  // A watched recording is no game of the player's: it keeps nothing.
  const bool watched = GameStart::Watching();
  _newBest = !watched && score > previousBest;
  // The board first, the best after it (see LeaderboardController).
  if (session && !watched) LeaderboardController::ReportFinishedGame(*session);
  // The callback keeps its own Ref to the notice label and resolves it when the result arrives, so
  // it needs neither this component nor the label to be still there.
  if (_newBest) {
    // The log says why; the card tells the player, once the save's result
    // arrives (the file is written off the frame).
    GameConfig::SetHighScore(score, [notice = _saveNoticeText](bool saved) {
      if (!saved)
        if (platform::Label* label = notice.Get()) label->SetText(SAVE_FAILED_MESSAGE);
    });
    if (session) session->onHighscoreChanged.Fire();
  }
  if (platform::Label* label = _scoreText.Get()) label->SetText(std::to_string(score));
  // Shows the best that stood before this game, even when it has just been beaten: after 150
  // against 120 the card reads 150 and 120.
  if (platform::Label* label = _highScoreText.Get()) label->SetText(std::to_string(previousBest));
  // "PREVIOUS BEST 0" says nothing on a first game: the score stands alone.
  const bool firstGame = previousBest <= 0;
  for (const auto& shown : _previousBestShown)
    if (platform::Object* o = shown.Get()) o->SetActive(!firstGame);
  // A zero x offset puts these elements back on their anchor, filling the gap left by the hidden
  // previous best.
  if (firstGame)
    for (const auto& alone : _scoreAlone)
      if (platform::UIRect* r = alone.Get()) r->anchorOffset.x = 0;
  if (platform::Label* label = _bestNoteText.Get()) {
    label->SetText(BestNoteFor(score, previousBest));
    if (_newBest) {
      label->color = NEW_BEST_COLOR;
      label->size = NEW_BEST_TEXT_SIZE;
    }
  }
  // Set after the note has its text, colour and size, so the animation it starts finds the card
  // complete.
  SetParameter(PARAM_IS_NEW_BEST, _newBest);
}

std::string GameplayUI::BestNoteFor(int score, int previousBest) {
  // The order of the tests matters. A first game with 5 points is a new best, while 0 against 0
  // must reach the empty note and not "EQUAL TO YOUR BEST".
  if (score > previousBest) return NEW_BEST_TEXT;
  if (previousBest <= 0) return "";
  // Not negative here, as higher scores have returned above. 90 against 120 gives "30 POINTS SHORT
  // OF YOUR BEST", 119 gives "1 POINT SHORT OF YOUR BEST".
  const int off = previousBest - score;
  if (off == 0) return "EQUAL TO YOUR BEST";
  return std::to_string(off) + (off == 1 ? " POINT" : " POINTS") + " SHORT OF YOUR BEST";
}

void GameplayUI::HandleBackToMenuPressed() { Fire(PARAM_BACK_TO_MENU); }

void GameplayUI::HandleAgainButtonPressed() { Fire(PARAM_AGAIN); }

// Credits is a lasting on/off value, unlike the two fired parameters above: it stays true until
// HandleBackToGameOverPressed clears it.
void GameplayUI::HandleCreditsPressed() { SetParameter(PARAM_CREDITS, true); }

void GameplayUI::HandleBackToGameOverPressed() { SetParameter(PARAM_CREDITS, false); }

void GameplayUI::ReturnToMenu() {
  // Reset before the load so that the next scene does not start at the slowed or stopped pace of
  // the game's end.
  platform::Time::SetTimeScale(1);
  platform::SceneLoader::Load(MENU_SCENE);
}

void GameplayUI::Again() {
  platform::Time::SetTimeScale(1);
  platform::SceneLoader::Load(GAMEPLAY_SCENE);
}

void GameplayUI::FadeInMusic() { GameConfig::FadeMusicVolume(true); }

void GameplayUI::FadeOutMusic() { GameConfig::FadeMusicVolume(false); }

void GameplayUI::PlayNewBestSound() { vantrel::SoundController::Play(NEW_BEST_SOUND); }

void GameplayUI::SetParameter(const char* name, bool value) {
  if (platform::GraphPlayer* anim = _anim.Get()) anim->SetParameter(name, value);
}

void GameplayUI::Fire(const char* name) {
  if (platform::GraphPlayer* anim = _anim.Get()) anim->Fire(name);
}

ZK_COMPONENT(GameplayUI, "GameplayUI");

}  // namespace zarnock
