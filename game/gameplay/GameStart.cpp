/*
 * Gives each load of the gameplay scene a settled starting point, and condenses a session into a
 * result that can be compared and written as JSON. Init subscribes HandleSceneBuilding to the
 * engine's scene-building event, and that handler picks the seed before anything is seeded with
 * it. Both share one file-level state, which the static accessors read. Its game count doubles as
 * the index into the seed stream, so a game's place in the run decides the seed it draws.
 */
#include "game/gameplay/GameStart.h"

#include <cmath>
#include <optional>

#include "game/gameplay/GameConfig.h"
#include "game/gameplay/GameSession.h"
#include "game/gameplay/ScoreController.h"
#include "platform/core/Engine.h"
#include "platform/core/LoadHooks.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsWorld.h"

namespace zarnock {

namespace {
struct State {
  uint64_t runSeed = 0;
  uint64_t seed = 0;
  uint64_t startFrame = 0;
  uint64_t count = 0;
  // Empty means the next game draws its seed; a plain number could not say so, since 0 is a seed
  // like any other.
  std::optional<uint64_t> fixed;
  bool watching = false;
};
State _state;
}  // namespace

uint64_t GameStart::Seed() { return _state.seed; }
uint64_t GameStart::StartFrame() { return _state.startFrame; }
uint64_t GameStart::Count() { return _state.count; }
void GameStart::FixNextSeed(uint64_t seed) { _state.fixed = seed; }
void GameStart::SetWatching(bool watching) { _state.watching = watching; }
bool GameStart::Watching() { return _state.watching; }

GameResult GameResult::Of(const GameSession& session) {
  GameResult r;
  r.score = session.Score();
  r.multiplier = session.Multiplier();
  r.shipDestroyed = session.ShipDestroyed();
  // The defaulted == compares this double exactly, so it is cut to thousandths first: 12.34567
  // becomes 12346 / 1000 = 12.346.
  r.timeSurvived = std::round(ScoreController::TimeSurvived(session) * 1000.0) / 1000.0;
  r.largestClump = session.Scoring().largestClump;
  r.highestMultiplier = session.Scoring().highestMultiplier;
  return r;
}

nlohmann::ordered_json GameResult::ToJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["score"] = score;
  j["multiplier"] = multiplier;
  j["shipDestroyed"] = shipDestroyed;
  j["timeSurvived"] = timeSurvived;
  j["largestClump"] = largestClump;
  j["highestMultiplier"] = highestMultiplier;
  return j;
}

// Unsigned arithmetic wraps, so large n are well defined. Without the + 1, run seed 0 would give
// game 0 the seed 0, because the mixing maps 0 to 0.
uint64_t GameStart::GameSeed(uint64_t runSeed, uint64_t n) {
  // One step of SplitMix64 at the n-th place of the run's stream.
  uint64_t z = runSeed + (n + 1) * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void GameStart::Init() {
  platform::Engine* engine = platform::Engine::Current();
  // A seed fixed before the engine started (a replay) holds for its first game.
  std::optional<uint64_t> fixed = _state.fixed;
  // Clears the count and the watching flag too; only the fixed seed is carried over.
  _state = State{};
  _state.fixed = fixed;
  if (!engine) return;
  _state.runSeed = engine->Options().seed;
  engine->SceneBuilding().Subscribe(platform::Callback::Of(&GameStart::HandleSceneBuilding));
}

void GameStart::HandleSceneBuilding() {
  platform::Engine* engine = platform::Engine::Current();
  if (!engine || platform::SceneLoader::ActiveSceneName() != SCENE) return;
  // The count is read before it is raised, so the first game draws with n = 0. A fixed seed still
  // uses up its place: if the second game is fixed, the third draws with n = 2.
  _state.seed = _state.fixed ? *_state.fixed : GameSeed(_state.runSeed, _state.count);
  _state.fixed.reset();
  _state.startFrame = platform::Time::FrameCount();
  ++_state.count;
  platform::Random::Seed(_state.seed);
  if (auto* world = platform::PhysicsWorld::Current(); world && !world->StartAfresh())
    platform::Log::Warning("the physics world still holds bodies from before the game; it goes on with them");
  engine->RestartGameTime();
  GameConfig::RestartIDs();
}

// Early, so that the game's listener is there before the first scene loads.
ZK_LOAD_HOOK(-19000, &GameStart::Init);

}  // namespace zarnock
