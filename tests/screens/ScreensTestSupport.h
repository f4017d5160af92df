#pragma once
// Shared set-up of the screens tests: the real content in an empty world,
// with the ship, the score keeper and the gameplay interface built by hand.

#include <string>

#include "Arena.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/ScoreController.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/ui/Label.h"

namespace testing_support {

/// An instance of a template in the current game session (plain without one).
inline platform::Object* Spawn(const char* templatePath) { return SpawnInSession(templatePath); }

/// The game session, the ship, then the score keeper (which needs the ship
/// when enabled).
inline void SpawnShipAndScore() {
  testing_support::StartGameSession();
  Spawn("Content/Ship");
  AddInSession<zarnock::ScoreController>("Score");
}

inline void AddPoints(int points) {
  while (points-- > 0) zarnock::ScoreController::AddPointsForShootingSomething(false);
}

/// What the explosion of the ship's own body does to the ship.
inline void BlowUpShip() { zarnock::Player::I()->Sticky()->onDestroyed.Fire(); }

/// The object at `path` below `root` ("GameOver/Card/ScoreValue"), or nullptr.
inline platform::Object* ObjectAt(platform::Object* root, const std::string& path) {
  platform::Object* o = root;
  for (size_t start = 0; o && start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    o = o->FindChild(path.substr(start, end - start));
    start = end + 1;
  }
  return o;
}

inline platform::Label* LabelAt(platform::Object* root, const std::string& path) {
  platform::Object* o = ObjectAt(root, path);
  return o ? o->Find<platform::Label>() : nullptr;
}

}  // namespace testing_support
