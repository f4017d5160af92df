/*
 * Advances the score state held by the game session. Each frame raises the time-based parts of the
 * multiplier and then pays the score periods that are due, while session events bring in shots,
 * changes to the ship's tree and the ship's destruction. The ship must already be registered when
 * OnEnabled runs, because without its Sticky the frame update does nothing. The static functions
 * read the current session, and the run report takes its score values from the same state.
 */
#include "game/gameplay/ScoreController.h"

#include <algorithm>
#include <cmath>

#include "game/gameplay/GameConfig.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/Log.h"
#include "platform/core/RunReport.h"
#include "platform/core/Time.h"

namespace zarnock {

using platform::Time;

void ScoreController::Describe(platform::TypeBuilder<ScoreController>&) {}

double ScoreController::TimeSurvived(const GameSession& session) {
  const ScoreState& s = session.Scoring();
  // destroyedAt is negative while the ship lives; from 0 up it freezes the result. Started at 10
  // and destroyed at 58.2 gives 48.2, however much later it is asked.
  return (s.destroyedAt >= 0 ? s.destroyedAt : Time::GameTimeDouble()) - s.startedAt;
}

namespace {
// The one read of the global for the class-wide names below.
GameSession* InPlay() { return GameSession::Current(); }
}  // namespace

int ScoreController::Score() {
  const GameSession* s = InPlay();
  return s ? s->Score() : 0;
}

int ScoreController::Multiplier() {
  const GameSession* s = InPlay();
  return s ? s->Multiplier() : 1;
}

int ScoreController::HighestMultiplier() {
  const GameSession* s = InPlay();
  return s ? s->Scoring().highestMultiplier : 1;
}

int ScoreController::LargestClump() {
  const GameSession* s = InPlay();
  return s ? s->Scoring().largestClump : 0;
}

double ScoreController::TimeSurvived() {
  const GameSession* s = InPlay();
  return s ? TimeSurvived(*s) : 0;
}

void ScoreController::AddPointsForShootingSomething(bool isTNT) {
  if (GameSession* s = InPlay()) s->ReportShot(isTNT);
}

void ScoreController::AddShotPoints(int points) {
  GameSession* session = _session.Get();
  if (!session) return;
  // Uses the multiplier at the moment of the shot: at 14, a TNT adds 42 and another body 14.
  session->Scoring().score += session->Multiplier() * points;
  session->onScoreChanged.Fire();
}

void ScoreController::OnEnabled() {
  GameSession* session = _session.Get();
  if (!session) {
    platform::Log::Error("ScoreController needs a GameSession in its scene");
    return;
  }
  // Shots are subscribed before the ship is looked up, so they still score when the ship is not
  // found.
  session->onTNTShot.Subscribe(platform::Callback::Of<&ScoreController::HandleTNTShot>(this));
  session->onStickyShot.Subscribe(platform::Callback::Of<&ScoreController::HandleStickyShot>(this));
  ScoreState& s = session->Scoring();
  // Only the time-based parts are reset here. The sticky part is recomputed by the call at the
  // end, and the score and the records keep what the session holds.
  s.avoidanceMultiplier = 0;
  s.survivalMultiplier = 0;
  float now = Time::GameTime();
  s.startedAt = Time::GameTimeDouble();
  s.destroyedAt = -1;
  s.nextScorePeriodAfter = now + SCORE_PERIOD;
  s.nextAvoidanceMultiplierAfter = now + AVOIDANCE_MULTIPLIER_PERIOD;
  s.nextSurvivalMultiplierAfter = now + SURVIVAL_MULTIPLIER_PERIOD;
  Player* ship = session->Ship();
  _shipSticky = ship ? ship->Sticky() : nullptr;
  if (!_shipSticky) {
    platform::Log::Error("ScoreController needs the ship (a Player with a Sticky) to be enabled first");
    return;
  }
  session->onShipTreeChanged.Subscribe(platform::Callback::Of<&ScoreController::HandlePlayerStickiesChanged>(this));
  session->onShipDestroyed.Subscribe(platform::Callback::Of<&ScoreController::HandlePlayerDestroyed>(this));
  // Called once by hand, because bodies attached before the subscription raise no event here. It
  // sets the sticky part and the first largest clump.
  HandlePlayerStickiesChanged();
}

void ScoreController::OnDisabled() {
  if (GameSession* session = _session.Get()) {
    session->onTNTShot.Unsubscribe(platform::Callback::Of<&ScoreController::HandleTNTShot>(this));
    session->onStickyShot.Unsubscribe(platform::Callback::Of<&ScoreController::HandleStickyShot>(this));
    // OnEnabled may have returned before making this subscription and the next, so these calls can
    // name callbacks that were never added.
    session->onShipTreeChanged.Unsubscribe(platform::Callback::Of<&ScoreController::HandlePlayerStickiesChanged>(this));
    session->onShipDestroyed.Unsubscribe(platform::Callback::Of<&ScoreController::HandlePlayerDestroyed>(this));
  }
  _shipSticky = nullptr;
}

void ScoreController::HandlePlayerStickiesChanged() {
  GameSession* session = _session.Get();
  if (!session) return;
  ScoreState& s = session->Scoring();
  if (const Sticky* sticky = _shipSticky.Get()) {
    // Five bodies, two of them TNT, give 5 * 1 + 2 * 10 = 25.
    s.stickyMultiplier = sticky->NumDescendents() * MULT_PER_DESCENDANT + sticky->NumTNTs() * MULT_PER_TNT;
    s.largestClump = std::max(s.largestClump, sticky->NumDescendents());
  }
  // Must run before NoteMultiplier: a newly attached body ends the avoidance part, and the old
  // part added to the new sticky part would record a multiplier the game never had. The result is
  // ignored because the event fires either way.
  CheckAvoidanceMultiplier();
  NoteMultiplier();
  session->onMultiplierChanged.Fire();
}

void ScoreController::HandlePlayerDestroyed() {
  ScoreState& s = _session->Scoring();
  // The first destruction time stands; a repeated event cannot lengthen the time survived.
  if (s.destroyedAt < 0) s.destroyedAt = Time::GameTimeDouble();
}

void ScoreController::NoteMultiplier() {
  ScoreState& s = _session->Scoring();
  s.highestMultiplier = std::max(s.highestMultiplier, s.Multiplier());
}

void ScoreController::OnFrameUpdate() {
  GameSession* session = _session.Get();
  // Once the ship is destroyed, no period is paid and no time-based part grows.
  if (!session || !_shipSticky || session->ShipDestroyed()) return;
  // Both checks run before the ||, which would otherwise skip the second when the first is true.
  // They also precede CheckScorePeriod, so a period due in the same frame pays at the raised
  // multiplier: after 5 s with nothing attached that is 1 + 2 + 1 = 4.
  bool avoidance = CheckAvoidanceMultiplier();
  bool survival = CheckSurvivalMultiplier();
  if (avoidance || survival) {
    NoteMultiplier();
    session->onMultiplierChanged.Fire();
  }
  if (CheckScorePeriod()) session->onScoreChanged.Fire();
}

bool ScoreController::CheckAvoidanceMultiplier() {
  ScoreState& s = _session->Scoring();
  const Sticky* sticky = _shipSticky.Get();
  bool attached = sticky && sticky->HasChildren();
  float now = Time::GameTime();
  if (attached) {
    // Moved forward on each call while something is attached, so the period is counted from the
    // last check that saw a child.
    s.nextAvoidanceMultiplierAfter = now + AVOIDANCE_MULTIPLIER_PERIOD;
    if (s.avoidanceMultiplier == 0) return false;
    s.avoidanceMultiplier = 0;
    return true;
  }
  if (now < s.nextAvoidanceMultiplierAfter) return false;
  // Every whole period counts, from the old deadline, not from now.
  while (now >= s.nextAvoidanceMultiplierAfter) {
    // With the deadline at 2 and a late frame at 6.5, the loop passes 2, 4 and 6, adds 3 and
    // leaves the deadline at 8.
    s.avoidanceMultiplier += 1;
    s.nextAvoidanceMultiplierAfter += AVOIDANCE_MULTIPLIER_PERIOD;
  }
  return true;
}

bool ScoreController::CheckSurvivalMultiplier() {
  ScoreState& s = _session->Scoring();
  float now = Time::GameTime();
  bool changed = false;
  while (now >= s.nextSurvivalMultiplierAfter) {
    s.nextSurvivalMultiplierAfter += SURVIVAL_MULTIPLIER_PERIOD;
    s.survivalMultiplier += 1;
    changed = true;
  }
  return changed;
}

bool ScoreController::CheckScorePeriod() {
  ScoreState& s = _session->Scoring();
  float now = Time::GameTime();
  bool changed = false;
  while (now >= s.nextScorePeriodAfter) {
    // Each overdue period pays the present multiplier, not the one at its own deadline: two
    // periods at 4 add 8.
    s.score += s.Multiplier();
    s.nextScorePeriodAfter += SCORE_PERIOD;
    changed = true;
  }
  return changed;
}

namespace {

// The run's summary tells the game in play (a run plays one at a time).
void AddScoreToRunReport(nlohmann::ordered_json& summary) {
  const GameSession* session = GameSession::Current();
  // Without a session the summary gets none of these keys, rather than zeros.
  if (!session) return;
  summary["score"] = session->Score();
  summary["multiplier"] = session->Multiplier();
  summary["highScore"] = GameConfig::HighScore();
  summary["shipDestroyed"] = session->ShipDestroyed();
  summary["timeSurvived"] = std::round(ScoreController::TimeSurvived(*session) * 1000.0) / 1000.0;
  summary["largestClump"] = session->Scoring().largestClump;
  summary["highestMultiplier"] = session->Scoring().highestMultiplier;
}

}  // namespace

ZK_COMPONENT(ScoreController, "ScoreController");
// The initialiser is what makes the registration run at start-up; nothing here reads the variable.
static const bool ZK_CONCAT(zk_run_report_, __LINE__) = platform::RunReport::Register(&AddScoreToRunReport);

}  // namespace zarnock
