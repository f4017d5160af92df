/*
 * Offers the menu's actions by name to buttons and animations, and writes the joke quotes into two
 * labels. Creation finds the animation graph and fixes a shuffled order of the table's rows;
 * enabling resets the position in that order, and each refresh moves it on by one. Playing and
 * exiting each take two calls, a trigger first and the scene load or quit later.
 */
#include "game/screens/Menu.h"

#include <cassert>
#include <numeric>
#include <string>

#include "game/gameplay/GameConfig.h"
#include "platform/anim/GraphPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/SceneLoader.h"
#include "platform/ui/Label.h"
#include "vantrel/Extensions.h"
#include "vantrel/SoundController.h"

namespace zarnock {

void Menu::Describe(platform::TypeBuilder<Menu>& t) {
  t.Field("_trashTalkLine1", &Menu::_trashTalkLine1);
  t.Field("_trashTalkLine2", &Menu::_trashTalkLine2);
  t.Operation("HandlePlayPressed", &Menu::HandlePlayPressed);
  t.Operation("HandleScoresPressed", &Menu::HandleScoresPressed);
  t.Operation("HandleExitPressed", &Menu::HandleExitPressed);
  t.Operation("ActuallyPlay", &Menu::ActuallyPlay);
  t.Operation("ActuallyExit", &Menu::ActuallyExit);
  t.Operation("FadeInMusic", &Menu::FadeInMusic);
  t.Operation("FadeOutMusic", &Menu::FadeOutMusic);
  t.Operation("RefreshTrashTalk", &Menu::RefreshTrashTalk);
}

void Menu::OnCreated() {
  _anim = GetObject()->Find<platform::GraphPlayer>();
  if (!_anim) platform::Log::Error("Menu on \"" + GetObject()->Name() + "\" has no GraphPlayer");
  std::vector<int> order(TRASH_TALK_COUNT);
  // Row numbers 0 to 12 are shuffled instead of the quotes, so the constant table stays as it is.
  std::iota(order.begin(), order.end(), 0);
  _trashTalkOrder = vantrel::Extensions::Shuffle_(order);
}

// Only the position restarts; the order is kept, so the same quotes come round again.
void Menu::OnEnabled() { _trashTalkI = 0; }

void Menu::HandlePlayPressed() {
  if (platform::GraphPlayer* anim = _anim.Get()) anim->Fire(PARAM_PLAY);
}

void Menu::HandleExitPressed() {
  vantrel::SoundController::Play(EXIT_SOUND);
  if (platform::GraphPlayer* anim = _anim.Get()) anim->Fire(PARAM_EXIT);
}

void Menu::ActuallyPlay() { platform::SceneLoader::Load(GAMEPLAY_SCENE); }

void Menu::ActuallyExit() {
  if (platform::Engine* engine = platform::Engine::Current()) engine->RequestQuit();
}

void Menu::FadeInMusic() { GameConfig::FadeMusicVolume(true); }

void Menu::FadeOutMusic() { GameConfig::FadeMusicVolume(false); }

void Menu::RefreshTrashTalk() {
  assert(_trashTalkOrder.size() == TRASH_TALK_COUNT && "RefreshTrashTalk before the menu was created");
  // Builds with NDEBUG drop the assert; this return then keeps the lookup below from indexing an
  // empty order.
  if (_trashTalkOrder.size() != TRASH_TALK_COUNT) return;
  // Steps before it reads: from 12 the sum is 13 % 13 = 0, so position 0 comes last in the first
  // round.
  _trashTalkI = (_trashTalkI + 1) % static_cast<int>(TRASH_TALK_COUNT);
  const TrashTalk& row = TRASH_TALKS[static_cast<size_t>(_trashTalkOrder[static_cast<size_t>(_trashTalkI)])];
  if (platform::Label* line = _trashTalkLine1.Get()) {
    std::string text;
    // Two more for the quote marks, which the table's text does not hold.
    text.reserve(row.quote.size() + 2);
    text += '"';
    text += row.quote;
    text += '"';
    line->SetText(std::move(text));
  }
  if (platform::Label* line = _trashTalkLine2.Get()) {
    std::string text(ATTRIBUTION_INDENT);
    text += row.attribution;
    line->SetText(std::move(text));
  }
}

ZK_COMPONENT(Menu, "Menu");

}  // namespace zarnock
