// How a game ends on the real Gameplay scene: a chain reaction climbing the
// ship's clump one hop every quarter second until it blows up the ship, and
// the world standing still after it while real-time things go on.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Explosive.h"
#include "game/gameplay/ScoreController.h"
#include "game/gameplay/Sticky.h"
#include "game/gameplay/Turret.h"
#include "platform/anim/GraphPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "vantrel/Async.h"

using namespace platform;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;
using zarnock::Player;
using zarnock::ScoreController;
using zarnock::Sticky;

namespace {

constexpr double FPS = 50;

TestEngineOptions GameplayAt(uint64_t seed) {
  TestEngineOptions o;
  o.firstScene = "Gameplay";
  o.seed = seed;
  o.fps = FPS;
  return o;
}

Object* SpawnAt(const char* path, Vec3 at) {
  return Object::CreateFrom(*Resources::Require<Template>(path), at, Quat::Identity());
}

Sticky& StickyOf(Object* o) { return *o->Find<Sticky>(); }


/// Records the game time and time scale at which each watched body explodes.
struct Booms {
  struct Entry {
    float at = -1;
    float timeScale = -1;
    bool shipDestroyed = false;
  };
  std::vector<Entry> entries;
  std::vector<std::unique_ptr<Callback>> callbacks;

  void Watch(Sticky& s) {
    size_t i = entries.size();
    entries.emplace_back();
    callbacks.push_back(std::make_unique<Callback>(Callback::Lambda([this, i] {
      entries[i] = {Time::GameTime(), Time::TimeScale(), Player::Destroyed()};
    })));
    s.onDestroyed.Subscribe(*callbacks.back());
  }
};

}  // namespace

TEST(GameOver, AChainReactionClimbsTheClumpOneHopAQuarterSecondAndEndsTheGame) {
  TestEngine t(GameplayAt(4));
  t.Frame();
  Player* ship = Player::I();
  ASSERT_TRUE(ship);
  Object* shipObject = ship->GetObject();
  // ship <- a <- b <- TNT <- below: the TNT three hops from the ship, with a
  // piece of its own that breaks off and goes up one hop later.
  Vec3 at = shipObject->Position();
  Object* a = SpawnAt("Content/TrashSmall1", at + Vec3(0, 0.6f, 0));
  Object* b = SpawnAt("Content/TrashMedium1", at + Vec3(0, 1.3f, 0));
  Object* tnt = SpawnAt("Content/TNT", at + Vec3(0, 2.1f, 0));
  Object* below = SpawnAt("Content/TrashSmall2", at + Vec3(0, 2.8f, 0));
  ship->Sticky()->Absorb(StickyOf(a));
  StickyOf(a).Absorb(StickyOf(b));
  StickyOf(b).Absorb(StickyOf(tnt));
  StickyOf(tnt).Absorb(StickyOf(below));
  ASSERT_EQ(ship->Sticky()->NumDescendents(), 4);
  ASSERT_EQ(ship->Sticky()->NumTNTs(), 1);
  Booms booms;
  for (Object* o : {tnt, b, below, a, shipObject}) booms.Watch(StickyOf(o));
  int gameOvers = 0;
  Callback counted = Callback::Lambda([&] { ++gameOvers; });
  Player::onDestroyed.Subscribe(counted);

  // A stray bullet from nobody's turret sets the TNT off.
  SpawnAt("Content/TurretBullet", tnt->Position());
  const int scoreBefore = ScoreController::Score();
  ASSERT_TRUE(t.RunUntil([&] { return booms.entries[4].at >= 0; }, static_cast<int>(FPS * 2))) << t.Dump();
  Player::onDestroyed.Unsubscribe(counted);

  const float t0 = booms.entries[0].at;
  const float frame = static_cast<float>(1 / FPS);
  const float hops[] = {0, 1, 1, 2, 3};  // TNT, b, below, a, ship
  for (size_t i = 0; i < booms.entries.size(); ++i) {
    SCOPED_TRACE("body " + std::to_string(i));
    float delay = booms.entries[i].at - t0;
    EXPECT_GE(delay, hops[i] * zarnock::Explosive::CHAIN_REACTION_STEP_DELAY - 1e-4f);
    EXPECT_LE(delay, hops[i] * (zarnock::Explosive::CHAIN_REACTION_STEP_DELAY + frame) + 1e-4f);
    // Full speed up to the ship's explosion: the slow motion starts there,
    // within the ship's own handling of it.
    if (i < 4) {
      EXPECT_EQ(booms.entries[i].timeScale, 1.0f);
      EXPECT_FALSE(booms.entries[i].shipDestroyed);
    } else {
      EXPECT_LT(booms.entries[i].timeScale, 1.0f);
      EXPECT_TRUE(booms.entries[i].shipDestroyed);
    }
  }
  EXPECT_EQ(gameOvers, 1);
  EXPECT_TRUE(Player::Destroyed());
  EXPECT_FALSE(shipObject->DestroyRequested());
  EXPECT_LT(Time::TimeScale(), 1.0f);
  EXPECT_EQ(ship->Sticky()->NumDescendents(), 0);
  EXPECT_EQ(ScoreController::Score(), scoreBefore);  // a stray bullet scores nothing

  // The game-over screen comes up and time stops.
  t.Seconds(2);
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  Object* hud = t.engine().FindObject("GameplayHUD");
  ASSERT_TRUE(hud);
  EXPECT_TRUE(hud->Find<GraphPlayer>()->Parameter("IsEndGame"));
  EXPECT_TRUE(hud->FindChild("GameOver")->ActiveInTree());
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

TEST(GameOver, AtTimeScaleZeroOnlyRealTimeGoesOn) {
  TestEngine t(GameplayAt(6));
  t.Seconds(6);
  Player* ship = Player::I();
  ASSERT_TRUE(ship);
  ASSERT_FALSE(Player::Destroyed());
  Object* shipObject = ship->GetObject();
  // A pending chain-reaction step on a clump body, waiting in game time.
  Object* marked = SpawnAt("Content/TrashSmall1", shipObject->Position() + Vec3(0, 0.6f, 0));
  ship->Sticky()->Absorb(StickyOf(marked));

  const float destroyedAt = Time::RealTime();
  ship->Sticky()->GetExplosive()->DoTheBoom(shipObject->Position(), nullptr);
  ASSERT_TRUE(Player::Destroyed());
  ASSERT_TRUE(t.RunUntil([] { return Time::TimeScale() == 0.0f; }, static_cast<int>(FPS * 2)));
  // The slow motion lasts one real second, give or take the frame that
  // delivers the last value.
  EXPECT_NEAR(Time::RealTime() - destroyedAt, 1.0f, 1.5f / FPS);

  // What stands still from here on.
  StickyOf(marked).GetExplosive()->MarkForChainReaction();
  Ref<Object> markedRef = marked;
  bool gameWaitDone = false, realWaitDone = false;
  vantrel::Async::Create()->Wait(0.5f, vantrel::TimeMode::Unscaled)->Then([&] { gameWaitDone = true; });
  vantrel::Async::Create()->Wait(0.5f, vantrel::TimeMode::Realtime)->Then([&] { realWaitDone = true; });
  const float gameTime = Time::GameTime();
  const int score = ScoreController::Score();
  const size_t objects = t.engine().ObjectCount();
  std::vector<std::pair<Ref<Object>, Vec3>> bodies;
  for (Sticky* s : t.engine().FindAll<Sticky>()) bodies.emplace_back(s->GetObject(), s->GetObject()->Position());
  std::vector<zarnock::Turret*> turrets = t.engine().FindAll<zarnock::Turret>();
  ASSERT_FALSE(turrets.empty()) << "no turret to watch";
  Ref<GraphPlayer> turretAnim = turrets.front()->GetObject()->Find<GraphPlayer>();
  const float turretPhase = turretAnim->NormalizedTime(0);
  GraphPlayer* hudAnim = t.engine().FindObject("GameplayHUD")->Find<GraphPlayer>();
  const float hudPhase = hudAnim->NormalizedTime(0);
  // A one-shot sound object goes when its sound ends, in real time.
  Ref<Object> boomSound = SpawnAt("Effects/BoomSoundPlayer", shipObject->Position());

  t.Seconds(10);
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  EXPECT_EQ(Time::GameTime(), gameTime);
  EXPECT_EQ(ScoreController::Score(), score);
  EXPECT_TRUE(markedRef) << "a game-time wait came due";
  EXPECT_FALSE(gameWaitDone);
  for (auto& [body, position] : bodies) {
    ASSERT_TRUE(body) << "a body went away at time scale 0";
    EXPECT_EQ(body->Position(), position) << body->Name();
  }
  EXPECT_EQ(turretAnim->NormalizedTime(0), turretPhase);
  // Nothing new in the world but the real-time visuals of the explosion;
  // the sound object has gone.
  EXPECT_FALSE(boomSound);
  EXPECT_LE(t.engine().ObjectCount(), objects + 200);
  const size_t settled = t.engine().ObjectCount();
  t.Seconds(5);
  EXPECT_EQ(t.engine().ObjectCount(), settled);

  EXPECT_TRUE(realWaitDone);
  EXPECT_GT(hudAnim->NormalizedTime(0), hudPhase);
  EXPECT_TRUE(hudAnim->IsInState(0, "GameOver"));
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}
