/*
 * Explodes a sticky body once and passes the explosion on to its neighbours. A lethal contact or
 * an elapsed chain step both end in DoTheBoom, which shows the effects, fires the event, detaches
 * the body from its tree, marks the former neighbours and destroys the object. The chain flag
 * decides whether neighbours are marked, and the destroyed flag turns later calls into no-ops
 * until the component is enabled again.
 */
#include "game/gameplay/Explosive.h"

#include <cassert>
#include <vector>

#include "game/gameplay/GameSession.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Sticky.h"
#include "game/gameplay/TNT.h"
#include "game/gameplay/TurretBullet.h"
#include "game/gameplay/Visuals.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"

namespace zarnock {

namespace {
// The templates this class spawns, prepared by the session ahead of play.
const bool SPAWNS = GameSession::SpawnsTemplates(
    {Explosive::PLAYER_BOOM_SOUND, Explosive::TNT_BOOM_SOUND, Explosive::STICKY_BOOM_SOUND});
}  // namespace

using platform::Object;
using platform::Vec3;

void Explosive::OnCreated() {
  _sticky = GetObject()->Find<Sticky>();
  if (!_sticky) platform::Log::Error("Explosive on \"" + GetObject()->Name() + "\" has no Sticky");
}

void Explosive::OnEnabled() {
  const Object* o = GetObject();
  _isInChainReaction = o->Find<Player>() || o->Find<TNT>();
  _destroyed = false;
}

void Explosive::DestroyFromCollision(const platform::Contact& contact, TurretBullet* bullet) {
  assert(contact.pointCount > 0 && "a solid contact has a point");
  Vec3 point = contact.pointCount > 0 ? Vec3(contact.points[0], 0) : GetObject()->Position();
  DoTheBoom(point, bullet);
}

void Explosive::DoTheBoom(Vec3 boomPoint, TurretBullet* bullet) {
  if (_destroyed || !_sticky) return;
  // Set before the effects and the event, so a call that comes back here from a handler finds the
  // body already exploded.
  _destroyed = true;
  // Must run before BreakOff, because the choice of visuals asks whether the body still has a
  // parent, children or a link to the ship.
  SpawnBoomFX(boomPoint, bullet);
  _sticky->onDestroyed.Fire();
  if (_sticky->IsPlayer()) return;
  if (bullet && bullet->WasShotFromPlayer())
    if (GameSession* session = Session()) session->ReportShot(_sticky->IsTNT());

  Sticky* parent = nullptr;
  // The neighbours are collected while the body leaves its tree: the freed child branches are
  // returned and the former parent comes back through the pointer, which stays null for a root.
  std::vector<Sticky*> pieces = _sticky->BreakOff(&parent);
  if (_isInChainReaction) {
    for (Sticky* piece : pieces)
      if (Explosive* e = piece->GetExplosive()) e->MarkForChainReaction();
    // A parent that is going away anyway is not worth a step.
    if (parent && !parent->GetObject()->DestroyRequested())
      if (Explosive* e = parent->GetExplosive()) e->MarkForChainReaction();
  }
  Object::Destroy(GetObject());
}

namespace {
struct BoomKind {
  const char* soundTemplate;
  const char* visualsBucket;
};
constexpr BoomKind BOOM_PLAYER{Explosive::PLAYER_BOOM_SOUND, "EffectVisualsPlayer"};
constexpr BoomKind BOOM_TNT{Explosive::TNT_BOOM_SOUND, "EffectVisualsTNT"};
constexpr BoomKind BOOM_SHOT{Explosive::STICKY_BOOM_SOUND, "EffectVisualsShot"};
constexpr BoomKind BOOM_STICKY{Explosive::STICKY_BOOM_SOUND, "EffectVisualsSticky"};
}  // namespace

void Explosive::SpawnBoomFX(Vec3 boomPoint, TurretBullet* bullet) {
  const BoomKind* kind = &BOOM_STICKY;
  int n = 1;
  bool prependShot = false;
  const bool isPlayer = _sticky && _sticky->IsPlayer();
  const bool isTNT = _sticky && _sticky->IsTNT();
  if (isPlayer) {
    kind = &BOOM_PLAYER;
    // The upper bound is exclusive, hence the + 1: Between(2, 5) gives 2, 3 or 4.
    n = platform::Random::Between(MIN_PLAYER_BOOM_VISUALS, MAX_PLAYER_BOOM_VISUALS + 1);
  } else if (isTNT) {
    kind = &BOOM_TNT;
    prependShot = bullet != nullptr;
    bool alone = !_sticky->IsConnectedToPlayer() && !_sticky->HasParent() && !_sticky->HasChildren();
    if (alone && platform::Random::Unit() <= LONE_TNT_NO_VISUALS_CHANCE) n = 0;
  } else if (bullet) {
    kind = &BOOM_SHOT;
  }
  SpawnInSession(*platform::Resources::Require<platform::Template>(kind->soundTemplate), boomPoint,
                 platform::Quat::Identity());
  // A lone TNT that drew no visuals has already spawned its sound; this return also skips the
  // extra visuals for a player's shot.
  if (n == 0) return;
  Visuals::Spawn(Session(), boomPoint, kind->visualsBucket, n, prependShot);
  if (bullet && !isPlayer && bullet->WasShotFromPlayer())
    Visuals::Spawn(Session(), boomPoint, NICE_VISUALS_BUCKET, isTNT ? NICE_VISUALS_FOR_TNT : 1, false);
}

platform::Routine Explosive::MarkForChainReactionCo() {
  // Marked before the wait, so a body hit by something else meanwhile still spreads the reaction,
  // and the later DoTheBoom then does nothing. In a row of three, the explosions come at 0, 0.25
  // and 0.5 seconds.
  _isInChainReaction = true;
  co_await platform::WaitSeconds{CHAIN_REACTION_STEP_DELAY};
  DoTheBoom(GetObject()->Position(), nullptr);
}

void Explosive::MarkForChainReaction() { StartRoutine(MarkForChainReactionCo()); }

ZK_COMPONENT(Explosive, "Explosive");

}  // namespace zarnock
