/*
 * Makes the most recently enabled session the current one and ties it to a ship, whichever of the
 * two is enabled first. While a ship is registered, the session listens to that ship's sticky and
 * passes its tree changes on through onShipTreeChanged; replacing or removing the ship, or
 * disabling the session, ends the subscription. Enabling also starts a routine that loads and
 * prepares templates over the following frames. Held buttons and shooting points arrive through
 * direct calls from other code.
 */
#include "game/gameplay/GameSession.h"

#include <algorithm>
#include <exception>

#include "game/gameplay/Explosive.h"
#include "game/gameplay/GameConfig.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/SpawnController.h"
#include "game/gameplay/Sticky.h"
#include "game/gameplay/Turret.h"
#include "game/gameplay/TurretBullet.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "vantrel/SoundController.h"

namespace zarnock {

// The result is null when no ancestor has a session and none is current, so callers test it.
GameSession* GameSession::Of(const platform::Component& component) {
  if (const platform::Object* o = component.GetObject())
    if (GameSession* own = o->GetComponentInParent<GameSession>()) return own;
  return Current();
}

void ReportNoSession() {
  platform::Log::Error("no game session in this scene: the subscription to its event is dropped");
}

bool GameSession::ShipDestroyed() const {
  const Player* ship = Ship();
  return ship && ship->IsDestroyed();
}

void GameSession::OnEnabled() {
  if (GameSession* other = Current(); other && other != this)
    platform::Log::Warning("a second game session was enabled; the newer one is the scene's");
  // Must come before the ship search below: Of() falls back on Current(), so a ship without a
  // session among its ancestors matches only once this is set.
  _current = this;
  StartRoutine(PrepareSpawnedTemplates());
  // OnDisabled keeps _ship but stops following it, so a session enabled again has to resume here.
  if (Player* ship = _ship.Get()) FollowShipTree(ship, true);
  // A ship enabled before its session (built by hand, not by a scene load)
  // joins it now.
  if (!_ship) {
    if (platform::Engine* engine = platform::Engine::Current())
      for (Player* ship : engine->FindAll<Player>())
        if (ship->IsActiveAndEnabled() && Of(*ship) == this) {
          RegisterShip(*ship);
          break;
        }
  }
}

std::vector<std::string> GameSession::SpawnedTemplates() {
  std::vector<std::string> paths = {SpawnController::TURRET_TEMPLATE, SpawnController::TNT_TEMPLATE,
                                    Turret::BULLET_TEMPLATE, Turret::SPAWN_SOUND_TEMPLATE,
                                    TurretBullet::COLLIDE_SOUND_TEMPLATE, Explosive::PLAYER_BOOM_SOUND,
                                    Explosive::TNT_BOOM_SOUND, Explosive::STICKY_BOOM_SOUND,
                                    vantrel::SoundController::DEFAULT_SOUNDS};
  try {
    std::vector<std::string> bucketed;
    for (const auto& [name, bucket] : GameConfig::ResourceBuckets())
      bucketed.insert(bucketed.end(), bucket.begin(), bucket.end());
    // Sorting keeps the order independent of how the buckets are iterated.
    std::sort(bucketed.begin(), bucketed.end());
    paths.insert(paths.end(), bucketed.begin(), bucketed.end());
  } catch (const std::exception&) {
    // No game configuration: its spawners report that themselves.
  }
  std::vector<std::string> once;
  // The first occurrence wins, so the spawners' own templates stay ahead of the bucketed ones.
  // Strings are moved out of paths, which must not be read after this loop.
  for (std::string& p : paths)
    if (std::find(once.begin(), once.end(), p) == once.end()) once.push_back(std::move(p));
  return once;
}

platform::Routine GameSession::PrepareSpawnedTemplates() {
  const std::vector<std::string> paths = SpawnedTemplates();
  for (const std::string& path : paths) {
    // Waiting before each load, the first included, keeps this work out of the enabling frame.
    co_await platform::NextFrame{};
    try {
      if (auto tmpl = platform::Resources::Load<platform::Template>(path)) platform::TemplateInstancer::Prepare(*tmpl);
    } catch (const std::exception&) {
      // Bad content is told where it is spawned, as it would be without this.
    }
  }
}

void GameSession::OnDisabled() {
  // An older session that is disabled late must not clear a newer one that has taken its place.
  if (_current.Get() == this) _current = nullptr;
  // The ship may outlive the session (the scene goes object by object).
  if (Player* ship = _ship.Get()) FollowShipTree(ship, false);
}

void GameSession::RegisterShip(Player& ship) {
  if (_ship.Get() == &ship) return;
  if (Player* old = _ship.Get()) FollowShipTree(old, false);
  _ship = &ship;
  FollowShipTree(&ship, true);
}

void GameSession::UnregisterShip(Player& ship) {
  // A ship that has already been replaced cannot remove its successor.
  if (_ship.Get() != &ship) return;
  FollowShipTree(&ship, false);
  _ship = nullptr;
}

void GameSession::FollowShipTree(Player* ship, bool follow) {
  Sticky* sticky = ship ? ship->Sticky() : nullptr;
  if (!sticky) return;
  auto cb = platform::Callback::Of<&GameSession::HandleShipTreeChanged>(this);
  if (follow) {
    // Registering and enabling can both ask to follow the same ship; a second subscription would
    // forward each change twice.
    if (!sticky->onChildrenChanged.Contains(cb)) sticky->onChildrenChanged.Subscribe(cb);
  } else {
    sticky->onChildrenChanged.Unsubscribe(cb);
  }
}

void GameSession::SetButtonHeld(MobileInputButton& button, bool held) {
  auto it = std::find(_heldButtons.begin(), _heldButtons.end(), &button);
  if (held && it == _heldButtons.end()) _heldButtons.push_back(&button);
  if (!held && it != _heldButtons.end()) _heldButtons.erase(it);
}

void GameSession::AddPointsForShootingSomething(bool isTNT) {
  // With multiplier parts 2, 1 and 0 the multiplier is 4, so a TNT adds 12 points and another body
  // 4.
  _score.score += _score.Multiplier() * (isTNT ? SHOOT_TNT_POINTS : SHOOT_STICKY_POINTS);
  onScoreChanged.Fire();
}

ZK_COMPONENT(GameSession, "GameSession");

}  // namespace zarnock
