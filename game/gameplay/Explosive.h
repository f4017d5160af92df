#pragma once
// The explosion of a sticky body and the chain reactions it sets off. A body
// explodes at most once: its effects (sound object and visuals by kind of
// body), its Sticky's onDestroyed, points when the clump's own bullet hit
// it, its child branches breaking off as free pieces, and, in a chain
// reaction, its neighbours marked to explode CHAIN_REACTION_STEP_DELAY
// seconds of game time later. The ship's explosion stops after the event:
// its object and its tree stay.
//
// Lives beside a Sticky (which hands it the lethal contacts). The ship and
// every TNT start in a chain reaction, so any explosion of a TNT spreads
// through everything connected to it.

#include "game/gameplay/GameSession.h"
#include "platform/core/Component.h"
#include "platform/core/Contact.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class Sticky;
class TurretBullet;

class Explosive : public platform::Component, public SessionMember {
 public:
  static constexpr float CHAIN_REACTION_STEP_DELAY = 0.25f;
  static constexpr const char* NICE_VISUALS_BUCKET = "EffectVisualsNice";
  /// The sound objects of the ship's, a TNT's and any other body's explosion.
  static constexpr const char* PLAYER_BOOM_SOUND = "Effects/BoomSoundPlayer";
  static constexpr const char* TNT_BOOM_SOUND = "Effects/BoomSoundTNT";
  static constexpr const char* STICKY_BOOM_SOUND = "Effects/BoomSoundSticky";
  /// The ship's explosion shows 2 to 4 visuals.
  static constexpr int MIN_PLAYER_BOOM_VISUALS = 2;
  static constexpr int MAX_PLAYER_BOOM_VISUALS = 4;
  /// A TNT alone in its tree shows no visuals this often.
  static constexpr float LONE_TNT_NO_VISUALS_CHANCE = 0.4f;
  static constexpr int NICE_VISUALS_FOR_TNT = 2;

  static void Describe(platform::TypeBuilder<Explosive>&) {}

  /// Explodes this body at the first point of `contact`; `bullet` is the
  /// bullet that hit it, or nullptr.
  void DestroyFromCollision(const platform::Contact& contact, TurretBullet* bullet);
  /// The explosion, at most once per body.
  void DoTheBoom(platform::Vec3 boomPoint, TurretBullet* bullet);
  /// The explosion's sound object and visuals, chosen by kind of body.
  void SpawnBoomFX(platform::Vec3 boomPoint, TurretBullet* bullet);
  /// The chain-reaction step: marks this body, waits 0.25 s of game time,
  /// then explodes it. To be started on this body.
  platform::Routine MarkForChainReactionCo();
  /// Starts this body's chain-reaction step on itself.
  void MarkForChainReaction();

  bool IsInChainReaction() const { return _isInChainReaction; }
  bool Exploded() const { return _destroyed; }
  Sticky* GetSticky() const { return _sticky; }

 protected:
  void OnCreated() override;
  void OnEnabled() override;

 private:
  Sticky* _sticky = nullptr;
  bool _isInChainReaction = false;
  bool _destroyed = false;
};

}  // namespace zarnock
