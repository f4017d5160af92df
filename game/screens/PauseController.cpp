/*
 * Keeps one state, `_paused`, and moves it in step with the time scale, the overlay and the mixer.
 * Each frame update reads the screen shape, focus and keys and calls Pause or Resume; buttons can
 * call the same operations by name. Pause saves the time scale and Resume puts it back, so a pause
 * has to end through Resume, as disabling the component and returning to the menu both do. The
 * turn prompt is a layer above this, driven only by the touch branch.
 */
#include "game/screens/PauseController.h"

#include "game/gameplay/GameConfig.h"
#include "game/screens/DeviceHint.h"
#include "game/screens/SettingsPanel.h"
#include "platform/audio/SoundMixer.h"
#include "platform/core/Presence.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/ui/UIRect.h"
#include "vantrel/FlagController.h"

namespace zarnock {

ZK_COMPONENT(PauseController, "PauseController");

using platform::Input;
using platform::Key;

void PauseController::Describe(platform::TypeBuilder<PauseController>& t) {
  t.Field("_overlay", &PauseController::_overlay);
  t.Field("_settings", &PauseController::_settings);
  t.Field("_turnPhonePrompt", &PauseController::_turnPhonePrompt);
  t.Operation("Pause", &PauseController::Pause);
  t.Operation("Resume", &PauseController::Resume);
  t.Operation("OpenSettings", &PauseController::OpenSettings);
  t.Operation("ReturnToMenu", &PauseController::ReturnToMenu);
}

void PauseController::OnEnabled() {
  // Read once per enable: a flag that changes later has no effect until the component is enabled
  // again.
  _touch = vantrel::FlagController::Check(DeviceHint::TOUCH_FLAG);
  if (platform::Object* o = _overlay.Get()) o->SetActive(false);
}

void PauseController::OnDisabled() {
  // The scene goes (or the HUD is switched off) while paused: the next
  // scene must not inherit the silence or the stopped clock.
  if (_paused) Resume();
}

bool PauseController::CanPause() const {
  const GameSession* session = _session.Get();
  return session && session->Ship() && !session->ShipDestroyed();
}

bool PauseController::AskingToTurn() const {
  const platform::Object* prompt = _turnPrompt.Get();
  return prompt && prompt->ActiveFlag();
}

void PauseController::ShowTurnPrompt(bool show) {
  platform::Object* prompt = _turnPrompt.Get();
  // Only a request to show makes the prompt. With an empty template name there is none, and an
  // upright touch screen still pauses the game.
  if (!prompt && show && !_turnPhonePrompt.empty()) {
    prompt = platform::Object::CreateFrom(*platform::Resources::Require<platform::Template>(_turnPhonePrompt), GetObject());
    prompt->SetName(TURN_PROMPT_NAME);
    _turnPrompt = prompt;
  }
  if (prompt) prompt->SetActive(show);
}

void PauseController::OnFrameUpdate() {
  if (_touch) {
    // A game already paused counts even if CanPause no longer holds, so the prompt stays up until
    // the screen is turned.
    const bool upright = platform::UIRect::PortraitScreen() && (CanPause() || _paused);
    if (upright && !_paused) Pause();
    if (upright != AskingToTurn()) ShowTurnPrompt(upright);
    if (upright) return;
  }
  if (!_paused) {
    if (!CanPause()) return;
    if (!platform::Presence::InFocus() || Input::KeyPressed(Key::Escape) || Input::KeyPressed(Key::P)) Pause();
    // Leaving here keeps the key press that paused the game from resuming it in the same frame.
    return;
  }
  if (SettingsPanel* settings = _settings.Get(); settings && settings->IsOpen()) return;
  if (Input::KeyPressed(Key::Escape) || Input::KeyPressed(Key::P)) Resume();
}

void PauseController::Pause() {
  // A second pass while paused would save the stopped scale of 0, and Resume would then leave the
  // game standing still.
  if (_paused || !CanPause()) return;
  _paused = true;
  _timeScaleBeforePause = platform::Time::TimeScale();
  platform::Time::SetTimeScale(0);
  if (platform::Object* o = _overlay.Get()) o->SetActive(true);
  SetPausedSound(true);
}

void PauseController::Resume() {
  if (!_paused) return;
  _paused = false;
  if (SettingsPanel* settings = _settings.Get()) settings->Close();
  if (platform::Object* o = _overlay.Get()) o->SetActive(false);
  SetPausedSound(false);
  platform::Time::SetTimeScale(_timeScaleBeforePause);
}

void PauseController::OpenSettings() {
  if (SettingsPanel* settings = _settings.Get(); settings && _paused) settings->Open();
}

void PauseController::ReturnToMenu() {
  Resume();
  // Resume restores the scale the game had, for example 0.5, so normal speed has to be set after
  // it.
  platform::Time::SetTimeScale(1);
  platform::SceneLoader::Load(MENU_SCENE);
}

void PauseController::SetPausedSound(bool paused) {
  const std::shared_ptr<platform::SoundMixer> mixer = GameConfig::Mixer();
  if (!mixer) return;
  mixer->SetParameterDb(PAUSE_MUSIC_PARAMETER, paused ? PAUSED_MUSIC_DB : 0.0f);
  mixer->SetParameterDb(PAUSE_SFX_PARAMETER, paused ? platform::SoundMixer::SILENCE_DB : 0.0f);
}

}  // namespace zarnock
