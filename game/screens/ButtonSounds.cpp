/*
 * Turns pointer notifications into named sounds; clicks go through PlayClick, which
 * KeyboardShortcut also calls, so both inputs sound alike.
 */
#include "game/screens/ButtonSounds.h"

#include "vantrel/SoundController.h"

namespace zarnock {

void ButtonSounds::PlayClick() { vantrel::SoundController::Play(CLICK_SOUND); }

void ButtonSounds::OnPointerEnter(const platform::PointerEvent&) { vantrel::SoundController::Play(HOVER_SOUND); }

void ButtonSounds::OnPointerClick(const platform::PointerEvent&) { PlayClick(); }

ZK_COMPONENT(ButtonSounds, "ButtonSounds");

}  // namespace zarnock
