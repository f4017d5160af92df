#pragma once
// The gameplay screen's controller: when the ship is destroyed it raises the
// game-over screen ("IsEndGame"), keeps a new best score and fills in the
// score and previous-best labels. The best is written off the frame; when
// that save fails the card's save notice says so as its result arrives, a
// frame or so later. A score above the stored best is a new
// best: the note under the scores says so and "IsNewBest" plays its
// animation and sound; any other score's note tells how far off the best it
// was (an equal score is no new best). A first game (no best stored yet)
// has no previous best to show: `_previousBestShown` is hidden and
// `_scoreAlone` centred on the card. The screen's buttons and animations call
// the remaining operations by name: the buttons only set animation
// parameters, and the animations call Again / ReturnToMenu once their
// transition has played.

#include <string>
#include <vector>

#include "game/gameplay/GameSession.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
class GraphPlayer;
class Label;
class Object;
class UIRect;
}  // namespace platform

namespace zarnock {

class GameplayUI : public platform::Component, public SessionMember {
 public:
  static constexpr const char* PARAM_IS_END_GAME = "IsEndGame";
  static constexpr const char* PARAM_BACK_TO_MENU = "BackToMenu";
  static constexpr const char* PARAM_AGAIN = "Again";
  static constexpr const char* PARAM_CREDITS = "Credits";
  static constexpr const char* PARAM_IS_NEW_BEST = "IsNewBest";
  static constexpr const char* NEW_BEST_TEXT = "NEW BEST!";
  static constexpr const char* NEW_BEST_SOUND = "new-best";
  static constexpr const char* MENU_SCENE = "Menu";
  static constexpr const char* SAVE_FAILED_MESSAGE = "Your score could not be saved";
  static constexpr const char* GAMEPLAY_SCENE = "Gameplay";

  static void Describe(platform::TypeBuilder<GameplayUI>& t);

  /// Fired when a game ends with a new best score (already stored): the
  /// current session's onHighscoreChanged.
  static inline const SessionEvent<&GameSession::onHighscoreChanged> onHighscoreChanged{};

  /// The game-over step; subscribed to the session's onShipDestroyed while
  /// enabled.
  void HandlePlayerDestroyed();
  void HandleBackToMenuPressed();
  void HandleAgainButtonPressed();
  void HandleCreditsPressed();
  void HandleBackToGameOverPressed();
  /// Restores the time scale to 1, then loads "Menu".
  void ReturnToMenu();
  /// Restores the time scale to 1, then loads "Gameplay".
  void Again();
  void FadeInMusic();
  void FadeOutMusic();
  /// Plays NEW_BEST_SOUND; the new-best animation calls it once the world
  /// has stopped.
  void PlayNewBestSound();

  /// Whether the game that ended beat the stored best.
  bool IsNewBest() const { return _newBest; }
  /// The note under the scores for a game ending with `score` when the
  /// stored best was `previousBest`: NEW_BEST_TEXT above it, how far off
  /// below or at it, "" for a first game without points.
  static std::string BestNoteFor(int score, int previousBest);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void SetParameter(const char* name, bool value);
  void Fire(const char* name);

  platform::Ref<platform::Label> _scoreText;
  platform::Ref<platform::Label> _highScoreText;
  /// Tells the player when a new best could not be stored; empty otherwise.
  platform::Ref<platform::Label> _saveNoticeText;
  platform::Ref<platform::Label> _bestNoteText;
  std::vector<platform::Ref<platform::Object>> _previousBestShown;
  std::vector<platform::Ref<platform::UIRect>> _scoreAlone;
  platform::Ref<platform::GraphPlayer> _anim;
  bool _newBest = false;
};

}  // namespace zarnock
