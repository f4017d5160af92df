#include "game/gameplay/GameSession.h"

#include <algorithm>
#include <exception>

#include "game/gameplay/GameConfig.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/Engine.h"
#include "platform/core/LoadHooks.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "vantrel/SoundController.h"

namespace zarnock {

platform::Object* GameSession::Spawn(const platform::Template& tmpl, platform::Vec3 position, platform::Quat rotation,
                                     platform::Object* parent) {
  return platform::Object::CreateFrom(tmpl, position, rotation, parent, *this);
}

platform::Object* GameSession::Spawn(const platform::Template& tmpl, platform::Object* parent) {
  return platform::Object::CreateFrom(tmpl, parent, *this);
}

void GameSession::HandTo(platform::Object& root) {
  for (const auto& c : root.Components())
    if (auto* member = dynamic_cast<SessionMember*>(c.get()); member && !member->_handed) {
      member->_session = this;
      member->_handed = true;
    }
  for (platform::Object* child : root.Children()) HandTo(*child);
}

namespace {
GameSession* FindSession(platform::Object& o) {
  if (GameSession* s = o.Find<GameSession>()) return s;
  for (platform::Object* child : o.Children())
    if (GameSession* s = FindSession(*child)) return s;
  return nullptr;
}
}  // namespace

void GameSession::HandInScene(std::span<platform::Object* const> roots) {
  GameSession* session = nullptr;
  for (platform::Object* root : roots)
    if ((session = FindSession(*root))) break;
  if (!session) return;
  for (platform::Object* root : roots) session->HandTo(*root);
}

void GameSession::InstallScenePrep() {
  if (platform::Engine* engine = platform::Engine::Current()) engine->AddScenePrep(&GameSession::HandInScene);
}

// Before the first scene loads.
ZK_LOAD_HOOK(-18000, &GameSession::InstallScenePrep);

platform::Object* SessionMember::SpawnInSession(const platform::Template& tmpl, platform::Vec3 position,
                                                platform::Quat rotation, platform::Object* parent) const {
  if (GameSession* session = _session.Get()) return session->Spawn(tmpl, position, rotation, parent);
  return platform::Object::CreateFrom(tmpl, position, rotation, parent);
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
  _current = this;
  if (Life().Started()) _currentChanged.Fire();  // else at its start, see OnStarted
  StartRoutine(PrepareSpawnedTemplates());
  if (Player* ship = _ship.Get()) FollowShipTree(ship, true);
  // A ship enabled before its session (built by hand, not by a scene load)
  // joins it now.
  if (!_ship) {
    if (platform::Engine* engine = platform::Engine::Current())
      for (Player* ship : engine->FindAll<Player>())
        if (ship->IsActive() && ship->Session() == this) {
          RegisterShip(*ship);
          break;
        }
  }
}

namespace {
// The spawning classes' templates, in the order of their registration.
std::vector<std::string>& Registered() {
  static std::vector<std::string> paths;
  return paths;
}
// The library's sound service spawns its defaults; the library cannot name
// them to the game, so the session does.
const bool SPAWNS = GameSession::SpawnsTemplates({vantrel::SoundController::DEFAULT_SOUNDS});
}  // namespace

bool GameSession::SpawnsTemplates(std::initializer_list<const char*> paths) {
  for (const char* p : paths) Registered().emplace_back(p);
  return true;
}

std::vector<std::string> GameSession::SpawnedTemplates() {
  // Sorted: the order of static registration depends on the link.
  std::vector<std::string> paths = Registered();
  std::sort(paths.begin(), paths.end());
  try {
    std::vector<std::string> bucketed;
    for (const auto& [name, bucket] : GameConfig::ResourceBuckets())
      bucketed.insert(bucketed.end(), bucket.begin(), bucket.end());
    std::sort(bucketed.begin(), bucketed.end());
    paths.insert(paths.end(), bucketed.begin(), bucketed.end());
  } catch (const std::exception&) {
    // No game configuration: its spawners report that themselves.
  }
  std::vector<std::string> once;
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

void GameSession::OnStarted() {
  // After every component of the scene subscribed to this session on
  // enable: what follows the session by CurrentChanged (the leaderboard
  // hook) hears its events after them. The game-over card reads the best
  // score before the board takes the game (see GameplayUI).
  if (_current.Get() == this) _currentChanged.Fire();
}

void GameSession::OnDisabled() {
  if (_current.Get() == this) {
    _current = nullptr;
    _currentChanged.Fire();
  }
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

ZK_COMPONENT(GameSession, "GameSession");

}  // namespace zarnock
