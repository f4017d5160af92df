#pragma once
// Pauses a game in play: Escape or P, the HUD's pause button, or the player
// leaving the game (the window loses focus or is minimised, the browser tab
// is hidden; it stays paused when they come back, until they resume).
//
// While paused the time scale is 0, so game time and physics stand still;
// the overlay shows Resume, Settings and Menu; the effects are silent and the
// music is turned down (mixer parameters of their own, so the user volumes
// and the music fades are left alone). Resuming restores the time scale the
// game had. A paused frame runs no physics step and the step accumulator
// keeps less than one step, so however long the pause lasted, the frames
// after resuming run the usual number of steps: no jump, no burst.
//
// It runs before the screens' keyboard shortcuts (EXEC_ORDER -1), so Escape
// with the settings panel open is left to the panel's Back button.
//
// The game flies sideways: in the touch form on an upright screen it pauses
// and puts `_turnPhonePrompt` (a template, made the first time it is needed,
// on top of the HUD) over the pause card, asking the player to turn the
// phone. Turned, the prompt goes and the pause card stays, so the game goes
// on when the player is ready; nothing resumes a game under the prompt.

#include <memory>
#include <string>

#include "game/gameplay/GameSession.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
class Object;
}  // namespace platform

namespace zarnock {

class SettingsPanel;

class PauseController : public platform::Component, public SessionMember {
 public:
  static constexpr int EXEC_ORDER = -1;
  static constexpr const char* PAUSE_MUSIC_PARAMETER = "PauseMusicVolume";
  static constexpr const char* PAUSE_SFX_PARAMETER = "PauseSfxVolume";
  /// The music while paused, in dB against its level in play.
  static constexpr float PAUSED_MUSIC_DB = -14.0f;
  static constexpr const char* MENU_SCENE = "Menu";
  /// The name the turn-your-phone prompt's object goes by.
  static constexpr const char* TURN_PROMPT_NAME = "TurnPhone";

  static void Describe(platform::TypeBuilder<PauseController>& t);
  int ExecutionOrder() const override { return EXEC_ORDER; }

  bool Paused() const { return _paused; }
  /// Whether the turn-your-phone prompt is up.
  bool AskingToTurn() const;
  /// A game is in play: its ship lives.
  bool CanPause() const;
  /// Pauses a game in play (otherwise nothing).
  void Pause();
  void Resume();
  /// Opens the settings panel over the overlay.
  void OpenSettings();
  /// Leaves the paused game for the menu at normal speed.
  void ReturnToMenu();

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrameUpdate() override;

 private:
  void SetPausedSound(bool paused);
  /// Shows or hides the turn-your-phone prompt (making it on first use).
  void ShowTurnPrompt(bool show);

  platform::Ref<platform::Object> _overlay;
  platform::Ref<SettingsPanel> _settings;
  std::string _turnPhonePrompt;
  platform::Ref<platform::Object> _turnPrompt;
  bool _touch = false;
  float _timeScaleBeforePause = 1;
  bool _paused = false;
};

}  // namespace zarnock
