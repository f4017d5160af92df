#pragma once
// The start of a game. Each time the "Gameplay" scene loads (from the menu,
// from Again, or as the first scene), everything that decides the game's
// course starts afresh before the scene's objects are built:
//
//   - the game's seed is drawn from the run's own stream (seeded by the
//     engine's seed, so one run seed still fixes every game of a run), or
//     is the one fixed for it (a replay);
//   - the shared random generator is seeded with it;
//   - the physics world is made new (nothing of earlier scenes in it);
//   - game time restarts at 0, with the time scale at 1, and the frame of
//     the load runs no physics step;
//   - the game's object ids count from 0 again.
//
// So a game is a function of the simulation version, the content, its seed,
// its screen and its input with the frame times, whatever the run did
// before it (menu visits, earlier games).

#include <cstdint>

#include "platform/core/Json.h"

namespace zarnock {

/// Changes whenever the rules or the engine's results change, so that a
/// seeded game with the same input may end differently: recordings name
/// the version that made them and are refused by another.
inline constexpr int SIMULATION_VERSION = 3;

class GameSession;

/// How a game went, as a recording's end line and a replay compare it.
struct GameResult {
  int score = 0;
  int multiplier = 1;
  bool shipDestroyed = false;
  double timeSurvived = 0;  // game seconds, to the millisecond
  int largestClump = 0;
  int highestMultiplier = 1;

  static GameResult Of(const GameSession& session);
  nlohmann::ordered_json ToJson() const;
  friend bool operator==(const GameResult&, const GameResult&) = default;
};

class GameStart {
 public:
  static constexpr const char* SCENE = "Gameplay";

  /// The current (or last) game's seed; 0 before the first game.
  static uint64_t Seed();
  /// The engine frame in which the current (or last) game began; 0 before.
  static uint64_t StartFrame();
  /// Games begun since the engine started.
  static uint64_t Count();
  /// The seed the next game takes instead of drawing one (a replay).
  static void FixNextSeed(uint64_t seed);
  /// The seed of the n-th game (0-based) of a run with this run seed.
  static uint64_t GameSeed(uint64_t runSeed, uint64_t n);

  /// The games begun from now on are watched recordings, not played: they
  /// put nothing on the board and keep no best score, and are not recorded.
  static void SetWatching(bool watching);
  static bool Watching();

  /// Load-time hook: a fresh stream for the engine, listening for games.
  static void Init();

 private:
  static void HandleSceneBuilding();
};

}  // namespace zarnock
