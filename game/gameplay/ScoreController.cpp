#include "game/gameplay/ScoreController.h"

#include <cmath>

#include "game/gameplay/GameConfig.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/LoadHooks.h"
#include "platform/core/Log.h"
#include "platform/core/RunReport.h"
#include "platform/core/Time.h"

namespace zarnock {

using platform::Time;

void ScoreController::Describe(platform::TypeBuilder<ScoreController>&) {}

int ScoreController::Score() {
  const ScoreController* s = I();
  return s ? s->_score : 0;
}

int ScoreController::Multiplier() {
  const ScoreController* s = I();
  return s ? s->InstanceMultiplier() : 1;
}

int ScoreController::HighestMultiplier() {
  const ScoreController* s = I();
  return s ? s->_highestMultiplier : 1;
}

int ScoreController::LargestClump() {
  const ScoreController* s = I();
  return s ? s->_largestClump : 0;
}

double ScoreController::TimeSurvived() {
  const ScoreController* s = I();
  if (!s) return 0;
  return (s->_destroyedAt >= 0 ? s->_destroyedAt : Time::GameTimeDouble()) - s->_startedAt;
}

void ScoreController::AddPointsForShootingSomething(bool isTNT) {
  ScoreController* s = I();
  if (!s) return;
  s->_score += s->InstanceMultiplier() * (isTNT ? SHOOT_TNT_POINTS : SHOOT_STICKY_POINTS);
  onScoreChanged.Fire();
}

void ScoreController::ResetClassState() {
  _i = nullptr;
  onMultiplierChanged.Clear();
  onScoreChanged.Clear();
}

void ScoreController::OnEnabled() {
  _i = this;
  _avoidanceMultiplier = 0;
  _survivalMultiplier = 0;
  float now = Time::GameTime();
  _startedAt = Time::GameTimeDouble();
  _destroyedAt = -1;
  _nextScorePeriodAfter = now + SCORE_PERIOD;
  _nextAvoidanceMultiplierAfter = now + AVOIDANCE_MULTIPLIER_PERIOD;
  _nextSurvivalMultiplierAfter = now + SURVIVAL_MULTIPLIER_PERIOD;
  Player* ship = Player::I();
  _shipSticky = ship ? ship->Sticky() : nullptr;
  if (!_shipSticky) {
    platform::Log::Error("ScoreController needs the ship (a Player with a Sticky) to be enabled first");
    return;
  }
  _shipSticky->onChildrenChanged.Subscribe(platform::Callback::Of<&ScoreController::HandlePlayerStickiesChanged>(this));
  Player::onDestroyed.Subscribe(platform::Callback::Of<&ScoreController::HandlePlayerDestroyed>(this));
  HandlePlayerStickiesChanged();
}

void ScoreController::OnDisabled() {
  if (_i.Get() == this) _i = nullptr;
  Player::onDestroyed.Unsubscribe(platform::Callback::Of<&ScoreController::HandlePlayerDestroyed>(this));
  if (Sticky* sticky = _shipSticky.Get())
    sticky->onChildrenChanged.Unsubscribe(platform::Callback::Of<&ScoreController::HandlePlayerStickiesChanged>(this));
  _shipSticky = nullptr;
}

void ScoreController::HandlePlayerStickiesChanged() {
  if (const Sticky* sticky = _shipSticky.Get()) {
    _stickyMultiplier = sticky->NumDescendents() * MULT_PER_DESCENDANT + sticky->NumTNTs() * MULT_PER_TNT;
    _largestClump = std::max(_largestClump, sticky->NumDescendents());
  }
  CheckAvoidanceMultiplier();
  NoteMultiplier();
  onMultiplierChanged.Fire();
}

void ScoreController::HandlePlayerDestroyed() {
  if (_destroyedAt < 0) _destroyedAt = Time::GameTimeDouble();
}

void ScoreController::OnFrameUpdate() {
  if (!_shipSticky || Player::Destroyed()) return;
  bool avoidance = CheckAvoidanceMultiplier();
  bool survival = CheckSurvivalMultiplier();
  if (avoidance || survival) {
    NoteMultiplier();
    onMultiplierChanged.Fire();
  }
  if (CheckScorePeriod()) onScoreChanged.Fire();
}

bool ScoreController::CheckAvoidanceMultiplier() {
  const Sticky* sticky = _shipSticky.Get();
  bool attached = sticky && sticky->HasChildren();
  float now = Time::GameTime();
  if (attached) {
    _nextAvoidanceMultiplierAfter = now + AVOIDANCE_MULTIPLIER_PERIOD;
    if (_avoidanceMultiplier == 0) return false;
    _avoidanceMultiplier = 0;
    return true;
  }
  if (now < _nextAvoidanceMultiplierAfter) return false;
  // Every whole period counts, from the old deadline, not from now.
  while (now >= _nextAvoidanceMultiplierAfter) {
    _avoidanceMultiplier += 1;
    _nextAvoidanceMultiplierAfter += AVOIDANCE_MULTIPLIER_PERIOD;
  }
  return true;
}

bool ScoreController::CheckSurvivalMultiplier() {
  float now = Time::GameTime();
  bool changed = false;
  while (now >= _nextSurvivalMultiplierAfter) {
    _nextSurvivalMultiplierAfter += SURVIVAL_MULTIPLIER_PERIOD;
    _survivalMultiplier += 1;
    changed = true;
  }
  return changed;
}

bool ScoreController::CheckScorePeriod() {
  float now = Time::GameTime();
  bool changed = false;
  while (now >= _nextScorePeriodAfter) {
    _score += InstanceMultiplier();
    _nextScorePeriodAfter += SCORE_PERIOD;
    changed = true;
  }
  return changed;
}

namespace {

void AddScoreToRunReport(nlohmann::ordered_json& summary) {
  if (!ScoreController::I()) return;
  summary["score"] = ScoreController::Score();
  summary["multiplier"] = ScoreController::Multiplier();
  summary["highScore"] = GameConfig::HighScore();
  summary["shipDestroyed"] = Player::Destroyed();
  summary["timeSurvived"] = std::round(ScoreController::TimeSurvived() * 1000.0) / 1000.0;
  summary["largestClump"] = ScoreController::LargestClump();
  summary["highestMultiplier"] = ScoreController::HighestMultiplier();
}

}  // namespace

ZK_COMPONENT(ScoreController, "ScoreController");
ZK_LOAD_HOOK(-20000, &ScoreController::ResetClassState);
static const bool ZK_CONCAT(zk_run_report_, __LINE__) = platform::RunReport::Register(&AddScoreToRunReport);

}  // namespace zarnock
