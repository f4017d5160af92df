#pragma once
// The score of one game. Every SCORE_PERIOD seconds of game time the score
// grows by the multiplier: 1 + avoidance part (whole 2 s periods with
// nothing attached to the ship) + survival part (whole 5 s periods alive) +
// sticky part (1 per body in the ship's tree, 10 more per TNT). Bodies shot
// by the clump's own turrets add 3 (TNT) or 1 times the multiplier.
// Deadlines are absolute game times; a late frame pays every whole period.
// It also keeps the game's records for the summary and the scores board:
// the highest multiplier, the largest clump and the time survived.

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class Sticky;

class ScoreController : public platform::Component {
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
  static inline platform::Event onMultiplierChanged;
  /// Fired after the score changed.
  static inline platform::Event onScoreChanged;

  /// The enabled score keeper, or nullptr.
  static ScoreController* I() { return _i.Get(); }
  /// The score; 0 without an enabled score keeper.
  static int Score();
  /// The current multiplier; 1 without an enabled score keeper.
  static int Multiplier();
  /// The highest multiplier of this game so far; 1 without a score keeper.
  static int HighestMultiplier();
  /// The most bodies attached to the ship at once this game (the ship not
  /// counted); 0 without a score keeper.
  static int LargestClump();
  /// Game seconds from the start of scoring to the ship's destruction (or to
  /// now while it lives); 0 without a score keeper.
  static double TimeSurvived();
  /// Adds the points for a body shot by the clump's own turret. Does nothing
  /// without an enabled score keeper.
  static void AddPointsForShootingSomething(bool isTNT);
  /// Forgets the class-wide state of a previous run (engine start).
  static void ResetClassState();

  int ExecutionOrder() const override { return EXEC_ORDER; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrameUpdate() override;

 private:
  void HandlePlayerStickiesChanged();
  bool CheckAvoidanceMultiplier();
  bool CheckSurvivalMultiplier();
  bool CheckScorePeriod();
  void HandlePlayerDestroyed();
  void NoteMultiplier() { _highestMultiplier = std::max(_highestMultiplier, InstanceMultiplier()); }
  int InstanceMultiplier() const { return _avoidanceMultiplier + _survivalMultiplier + _stickyMultiplier + 1; }

  static inline platform::Ref<ScoreController> _i;

  int _score = 0;
  int _avoidanceMultiplier = 0;
  int _survivalMultiplier = 0;
  int _stickyMultiplier = 0;
  float _nextScorePeriodAfter = 0;
  float _nextAvoidanceMultiplierAfter = 0;
  float _nextSurvivalMultiplierAfter = 0;
  int _highestMultiplier = 1;
  int _largestClump = 0;
  double _startedAt = 0;
  double _destroyedAt = -1;  // game time of the ship's destruction; < 0 while it lives
  /// The ship's body whose tree changes are followed while enabled.
  platform::Ref<Sticky> _shipSticky;
};

}  // namespace zarnock
