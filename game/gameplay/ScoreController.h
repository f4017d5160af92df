#pragma once
// The score of one game. Every SCORE_PERIOD seconds of game time the score
// grows by the multiplier: 1 + avoidance part (whole 2 s periods with
// nothing attached to the ship) + survival part (whole 5 s periods alive) +
// sticky part (1 per body in the ship's tree, 10 more per TNT). Bodies shot
// by the clump's own turrets add 3 (TNT) or 1 times the multiplier: the
// explosion reports them to the session (onTNTShot, onStickyShot), and this
// keeper adds the points.
// Deadlines are absolute game times; a late frame pays every whole period.
// It also keeps the game's records for the summary and the scores board:
// the highest multiplier, the largest clump and the time survived.
//
// The score state belongs to the game session; this component advances it
// each frame and follows the ship's tree through the session. The class-wide
// operations and events are the current session's under their usual names.

#include "game/gameplay/GameSession.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class Sticky;

class ScoreController : public platform::Component, public SessionMember {
 public:
  static constexpr int EXEC_ORDER = -1;
  static constexpr float SCORE_PERIOD = 5.0f;
  static constexpr float AVOIDANCE_MULTIPLIER_PERIOD = 2.0f;
  static constexpr float SURVIVAL_MULTIPLIER_PERIOD = 5.0f;
  static constexpr int MULT_PER_DESCENDANT = 1;
  static constexpr int MULT_PER_TNT = 10;
  static constexpr int SHOOT_TNT_POINTS = 3;
  static constexpr int SHOOT_STICKY_POINTS = 1;

  static void Describe(platform::TypeBuilder<ScoreController>& t);

  /// Fired when a part of the multiplier may have changed.
  static inline const SessionEvent<&GameSession::onMultiplierChanged> onMultiplierChanged{};
  /// Fired after the score changed.
  static inline const SessionEvent<&GameSession::onScoreChanged> onScoreChanged{};

  /// Game seconds of `session` from the start of scoring to the ship's
  /// destruction (or to now while it lives).
  static double TimeSurvived(const GameSession& session);

  // The rules' class-wide names. They read the session of the scene in play
  // (GameSession::Current()): for callers that are no part of a game (tests,
  // tools); the game's own code reads its session.

  /// The current session's score; 0 without a session.
  static int Score();
  /// The current session's multiplier; 1 without a session.
  static int Multiplier();
  /// The highest multiplier of this game so far; 1 without a session.
  static int HighestMultiplier();
  /// The most bodies attached to the ship at once this game (the ship not
  /// counted); 0 without a session.
  static int LargestClump();
  /// Game seconds from the start of scoring to the ship's destruction (or to
  /// now while it lives); 0 without a session.
  static double TimeSurvived();
  /// A body shot by the clump's own turret: reported to the current session,
  /// whose score keeper adds SHOOT_TNT_POINTS or SHOOT_STICKY_POINTS times
  /// the multiplier. Does nothing without a session.
  static void AddPointsForShootingSomething(bool isTNT);

  int ExecutionOrder() const override { return EXEC_ORDER; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrameUpdate() override;

 private:
  void HandlePlayerStickiesChanged();
  void HandleTNTShot() { AddShotPoints(SHOOT_TNT_POINTS); }
  void HandleStickyShot() { AddShotPoints(SHOOT_STICKY_POINTS); }
  void AddShotPoints(int points);
  bool CheckAvoidanceMultiplier();
  bool CheckSurvivalMultiplier();
  bool CheckScorePeriod();
  void HandlePlayerDestroyed();
  void NoteMultiplier();

  /// The session whose score this keeper advances, while enabled.
  /// The ship's body, whose counts make the sticky part.
  platform::Ref<Sticky> _shipSticky;
};

}  // namespace zarnock
