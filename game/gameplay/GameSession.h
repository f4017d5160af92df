#pragma once
// One game: the state of a run of the Gameplay scene. It lives on an object
// of that scene and goes with it, so nothing of a finished game leaks into
// the next one and nothing needs clearing between games.
//
// The session holds the ship, the score state and the run's events. The
// ship registers itself when enabled; the score keeper advances the score
// state each frame; the explosion code reports bodies the clump shot, for
// which the score keeper adds the points; the HUD and the spawner listen to
// the events.
//
// The components that play in a game (SessionMember) are handed their
// session once, before their first hook, and keep it: the scene load hands
// the loaded scene's session to every member built with it (HandInScene, the
// engine's scene preparer), the session hands itself to what its members
// spawn (Spawn), and code that builds members by hand hands it over itself
// (HandTo). Nothing looks the session up afterwards. Current() is the one
// global: for what lives across scenes (the leaderboard hook, the app's
// recorder and watcher) and for the rules' class-wide names.
//
// From the game's second frame on, the session prepares the templates a game
// spawns (SpawnedTemplates), one a frame, so that the run's first explosion,
// turret shot or lethal trash does not read and build its template in the
// middle of play.

#include <initializer_list>
#include <string>
#include <vector>

#include <span>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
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

class GameSession : public platform::Component, private platform::BuildPrep {
 public:
  /// Before the ship (-2), so the ship finds its session when both are made
  /// together.
  static constexpr int EXEC_ORDER = -3;

  static void Describe(platform::TypeBuilder<GameSession>&) {}

  /// The enabled session of the loaded scene, or nullptr (the menu has none).
  /// The game's components do not read it: they have their own (Session()).
  static GameSession* Current() { return _current.Get(); }
  /// Fired whenever Current() changes (a session started, enabled again or
  /// disabled): what lives across scenes (the leaderboard hook) follows the
  /// sessions by it, from the session's start.
  static platform::Event& CurrentChanged() { return _currentChanged; }

  /// An instance of `tmpl` whose members play in this session (handed it
  /// before their first hook): how the game's spawners make what they spawn.
  platform::Object* Spawn(const platform::Template& tmpl, platform::Vec3 position, platform::Quat rotation,
                          platform::Object* parent = nullptr);
  /// The same at the template's own pose.
  platform::Object* Spawn(const platform::Template& tmpl, platform::Object* parent = nullptr);
  /// Hands this session to every member in `root`'s tree (inactive parts
  /// too) that has none yet. For objects built by hand: before their
  /// components' first hook (build them inactive, hand over, activate).
  void HandTo(platform::Object& root);
  /// The engine's scene preparer: the first session among a loaded scene's
  /// objects is handed to every member of the scene.
  static void HandInScene(std::span<platform::Object* const> roots);
  /// Registers HandInScene with the starting engine (a load-time hook).
  static void InstallScenePrep();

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
  void Prepare(platform::Object& root) override { HandTo(root); }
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

/// A component that plays in one game: it is handed its session once,
/// before its first hook (see GameSession), and keeps it. Without one (a
/// scene with no session, a member built by hand and not handed one) it
/// plays in none.
class SessionMember {
 public:
  GameSession* Session() const { return _session.Get(); }

 protected:
  SessionMember() = default;
  ~SessionMember() = default;
  /// An instance of `tmpl` in this member's session (GameSession::Spawn), or
  /// a plain one without a session.
  platform::Object* SpawnInSession(const platform::Template& tmpl, platform::Vec3 position, platform::Quat rotation,
                                   platform::Object* parent = nullptr) const;

  platform::Ref<GameSession> _session;

 private:
  friend class GameSession;
  bool _handed = false;  // set once: a member keeps the session it was handed
};

/// A class-wide name for one event of the current session (the rules' static
/// events: `Player::onDestroyed`, ...): subscribing, unsubscribing and firing
/// go to that event of GameSession::Current(). The game's own code uses its
/// session's events instead.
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
