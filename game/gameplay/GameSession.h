#pragma once
// One game: the state of a run of the Gameplay scene. It lives on an object
// of that scene and goes with it, so nothing of a finished game leaks into
// the next one and nothing needs clearing between games.
//
// The session holds the ship, the score state and the run's events. The
// ship registers itself when enabled; the score keeper advances the score
// state each frame; the explosion code reports bodies the clump shot, for
// which the score keeper adds the points; the HUD and the spawner listen to
// the events. Components reach their session with
// GameSession::Of (their own object or an ancestor first, else the session of
// the loaded scene).
//
// From the game's second frame on, the session prepares the templates a game
// spawns (SpawnedTemplates), one a frame, so that the run's first explosion,
// turret shot or lethal trash does not read and build its template in the
// middle of play.

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class MobileInputButton;
class Player;

/// The score of one game (the rules that advance it are ScoreController's).
struct ScoreState {
  int score = 0;
  int avoidanceMultiplier = 0;
  int survivalMultiplier = 0;
  int stickyMultiplier = 0;
  float nextScorePeriodAfter = 0;
  float nextAvoidanceMultiplierAfter = 0;
  float nextSurvivalMultiplierAfter = 0;
  // The game's records for the summary and the scores board.
  int highestMultiplier = 1;
  int largestClump = 0;
  double startedAt = 0;
  double destroyedAt = -1;  // game time of the ship's destruction; < 0 while it lives

  int Multiplier() const { return avoidanceMultiplier + survivalMultiplier + stickyMultiplier + 1; }
};

class GameSession : public platform::Component {
 public:
  /// Before the ship (-2), so the ship finds its session when both are made
  /// together.
  static constexpr int EXEC_ORDER = -3;

  static void Describe(platform::TypeBuilder<GameSession>&) {}

  /// The enabled session of the loaded scene, or nullptr (the menu has none).
  static GameSession* Current() { return _current.Get(); }
  /// Fired whenever Current() changes (a session started, enabled again or
  /// disabled): what lives across scenes (the leaderboard hook) follows the
  /// sessions by it, from the session's start.
  static platform::Event& CurrentChanged() { return _currentChanged; }
  /// The session `component` plays in: one on its object or an ancestor,
  /// else Current().
  static GameSession* Of(const platform::Component& component);

  /// The enabled ship of this game, or nullptr.
  Player* Ship() const { return _ship.Get(); }
  /// The ship has been destroyed (false without a ship).
  bool ShipDestroyed() const;
  /// Called by the ship when enabled and disabled.
  void RegisterShip(Player& ship);
  void UnregisterShip(Player& ship);

  ScoreState& Scoring() { return _score; }
  const ScoreState& Scoring() const { return _score; }
  int Score() const { return _score.score; }
  int Multiplier() const { return _score.Multiplier(); }
  /// A body shot by the clump's own turret exploded: onTNTShot or
  /// onStickyShot (the score keeper adds the points).
  void ReportShot(bool isTNT) { (isTNT ? onTNTShot : onStickyShot).Fire(); }

  /// On-screen buttons have been made for this game.
  bool HasTouchButtons() const { return _touchButtons; }
  /// The on-screen buttons held now, in the order they were pressed.
  const std::vector<MobileInputButton*>& HeldButtons() const { return _heldButtons; }
  /// Every template a game may spawn: the ones the spawning classes name
  /// (SpawnsTemplates) and the resource buckets', each once, in a fixed order.
  static std::vector<std::string> SpawnedTemplates();
  /// Called once by each spawning class, from its own source file, with the
  /// templates it spawns: `const bool SPAWNS = GameSession::SpawnsTemplates({...});`.
  static bool SpawnsTemplates(std::initializer_list<const char*> paths);

  /// Called by the buttons when made and when pressed or let go.
  void AddTouchButton() { _touchButtons = true; }
  void SetButtonHeld(MobileInputButton& button, bool held);

  /// Fired once when the ship is destroyed.
  platform::Event onShipDestroyed;
  /// Fired whenever the ship's attachment tree changed (the ship's
  /// Sticky::onChildrenChanged, forwarded).
  platform::Event onShipTreeChanged;
  /// Fired after the score changed.
  platform::Event onScoreChanged;
  /// Fired when a TNT, or another sticky body, that the clump's own turret
  /// shot explodes.
  platform::Event onTNTShot;
  platform::Event onStickyShot;
  /// Fired when a part of the multiplier may have changed.
  platform::Event onMultiplierChanged;
  /// Fired when the game ended with a new best score (already stored).
  platform::Event onHighscoreChanged;
  /// Fired when the spawn check removed a newer lethal trash.
  platform::Event onDeathTrashSpawnFailed;
  /// Fired when the spawn check removed a turret in its first frame.
  platform::Event onTurretSpawnPrevented;

  int ExecutionOrder() const override { return EXEC_ORDER; }

 protected:
  void OnEnabled() override;
  void OnStarted() override;
  void OnDisabled() override;

 private:
  void HandleShipTreeChanged() { onShipTreeChanged.Fire(); }
  void FollowShipTree(Player* ship, bool follow);
  platform::Routine PrepareSpawnedTemplates();

  static inline platform::Ref<GameSession> _current;
  static inline platform::Event _currentChanged;

  platform::Ref<Player> _ship;
  ScoreState _score;
  std::vector<MobileInputButton*> _heldButtons;
  bool _touchButtons = false;
};

/// A class-wide name for one event of the current session: subscribing,
/// unsubscribing and firing go to that event of GameSession::Current().
/// Without a session there is nothing to hear; subscribing then is an error
/// (logged), the rest does nothing.
template <platform::Event GameSession::*E>
class SessionEvent {
 public:
  void Subscribe(const platform::Callback& cb) const;
  void Unsubscribe(const platform::Callback& cb) const {
    if (GameSession* s = GameSession::Current()) (s->*E).Unsubscribe(cb);
  }
  void Fire() const {
    if (GameSession* s = GameSession::Current()) (s->*E).Fire();
  }
};

/// Logs the error of a subscription without a session.
void ReportNoSession();

template <platform::Event GameSession::*E>
void SessionEvent<E>::Subscribe(const platform::Callback& cb) const {
  if (GameSession* s = GameSession::Current())
    (s->*E).Subscribe(cb);
  else
    ReportNoSession();
}

}  // namespace zarnock
