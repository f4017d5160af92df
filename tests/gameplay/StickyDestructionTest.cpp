// Destruction of sticky bodies: what lethal trash and bullets destroy, the
// pieces that break off, chain reactions, effects and points.

#include "game/gameplay/Explosive.h"
#include "game/gameplay/Sticky.h"

#include <vector>

#include <gtest/gtest.h>

#include "Arena.h"
#include "Recorder.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/ScoreController.h"
#include "game/gameplay/Turret.h"
#include "game/gameplay/TurretBullet.h"
#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsBody.h"

using namespace platform;
using testing_support::ArenaEngine;
using testing_support::Journaled;
using testing_support::SpawnAt;
using testing_support::StickyOf;
using zarnock::ScoreController;
using zarnock::Sticky;
using zarnock::TurretBullet;

namespace {

/// A bullet that is about to touch `target`, fired by `turret` (or by
/// nobody when it is null).
Object* BulletAt(Object* target, zarnock::Turret* turret) {
  Vec3 p = target->Position();
  // Placed 0.45 to the left of the target with the default angle, from which it flies right into
  // it.
  Object* b = SpawnAt("Content/TurretBullet", {p.x - 0.45f, p.y});
  if (turret) b->Find<TurretBullet>()->Init(*turret);
  return b;
}

// Records when each watched body explodes, with -1 for not yet. Results are indexed by the order
// of the Watch calls.
struct BoomTimes {
  std::vector<Callback> callbacks;
  std::vector<float> times;
  void Watch(Sticky& s) {
    size_t i = times.size();
    times.push_back(-1);
    // Captures the index and not a pointer to the element, because later Watch calls can
    // reallocate `times`. It also captures `this`, so a BoomTimes must stay where it is once it
    // watches something.
    callbacks.push_back(Callback::Lambda([this, i] { times[i] = Time::GameTime(); }));
    s.onDestroyed.Subscribe(callbacks.back());
  }
};

}  // namespace

// Both bodies have lethal trash at the same distance of 0.6, so the only difference between them
// is membership of the ship's tree. The Ref turns false once its object is gone, which makes it
// fit to test for destruction.
TEST(StickyDestruction, LethalTrashDestroysOnlyBodiesOfTheShipsTree) {
  ArenaEngine t;
  Object* ship = SpawnAt("Fixture/Ship", {0, 0});
  Ref<Object> attached = SpawnAt("Fixture/Body", {0, 2});
  Object* loose = SpawnAt("Fixture/Body", {6, 2});
  StickyOf(ship).Absorb(StickyOf(attached.Get()));
  SpawnAt("Fixture/Death", {0, 2.6f});
  SpawnAt("Fixture/Death", {6, 2.6f});
  t.Steps(2);
  EXPECT_FALSE(attached);
  EXPECT_FALSE(loose->DestroyRequested());
  EXPECT_EQ(Journaled("BoomSoundSticky:created"), 1);
  EXPECT_EQ(StickyOf(ship).NumDescendents(), 0);
}

TEST(StickyDestruction, LethalTrashOnTheShipExplodesItWithNothingDetached) {
  ArenaEngine t;
  Object* ship = SpawnAt("Fixture/Ship", {0, 0});
  Object* child = SpawnAt("Fixture/Body", {0, -1});
  StickyOf(ship).Absorb(StickyOf(child));
  SpawnAt("Fixture/Death", {0.6f, 0});
  t.Steps(2);
  EXPECT_TRUE(zarnock::Player::Destroyed()) << t.Dump();
  EXPECT_EQ(Journaled("BoomSoundPlayer:created"), 1);
  // The ship is marked as destroyed through Player, but its object stays and so does the child
  // hanging on it. Code that runs after the end of the ship can still reach both.
  EXPECT_FALSE(ship->DestroyRequested());
  EXPECT_EQ(child->Parent(), ship);
  EXPECT_EQ(StickyOf(ship).NumDescendents(), 1);
  t.Frames(30);
  int visuals = Journaled("visual:created");
  EXPECT_GE(visuals, 2);
  EXPECT_LE(visuals, 4);
}

// The tree is ship, a, b, with c and d both on b. Shooting b removes b, c and d, so the count
// falls from 4 to 1 with a single event, not one for each lost body.
TEST(StickyDestruction, AMidTreeBodyShotOffTakesItsSubtreeOffTheShipInOneEvent) {
  ArenaEngine t;
  Object* ship = SpawnAt("Fixture/Ship", {0, 0});
  Object* a = SpawnAt("Fixture/Body", {0, 1});
  Ref<Object> b = SpawnAt("Fixture/Body", {0, 2});
  Object* c = SpawnAt("Fixture/Body", {0, 3});
  Object* d = SpawnAt("Fixture/Body", {1, 2});
  StickyOf(ship).Absorb(StickyOf(a));
  StickyOf(a).Absorb(StickyOf(b.Get()));
  StickyOf(b.Get()).Absorb(StickyOf(c));
  StickyOf(b.Get()).Absorb(StickyOf(d));
  ASSERT_EQ(StickyOf(ship).NumDescendents(), 4);
  int changes = 0;
  Callback counted = Callback::Lambda([&] { ++changes; });
  StickyOf(ship).onChildrenChanged.Subscribe(counted);

  BulletAt(b.Get(), nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return !b; }, 30));
  // Must come off before the test ends: `counted` and `changes` die before the engine, whose
  // teardown can still fire events.
  StickyOf(ship).onChildrenChanged.Unsubscribe(counted);
  EXPECT_EQ(StickyOf(ship).NumDescendents(), 1);
  EXPECT_EQ(changes, 1);
  Vec2 shipVelocity = ship->Find<PhysicsBody>()->Velocity();
  for (Object* piece : {c, d}) {
    Sticky& s = StickyOf(piece);
    EXPECT_EQ(piece->Parent(), nullptr);
    // Each piece becomes the root of its own tree. It takes over the ship's spin and velocity, so
    // it keeps moving as it did while attached.
    EXPECT_EQ(s.Root(), &s);
    EXPECT_FALSE(s.IsConnectedToPlayer());
    EXPECT_FLOAT_EQ(s.torque, StickyOf(ship).torque);
    EXPECT_NEAR(piece->Find<PhysicsBody>()->Velocity().x, shipVelocity.x, 0.05f);
  }
  // Four times the quarter second a chain reaction needs for one hop, so a reaction would have
  // shown by now.
  t.Seconds(1);
  EXPECT_FALSE(c->DestroyRequested());  // no chain reaction outside TNT
  EXPECT_FALSE(a->DestroyRequested());
}

TEST(StickyDestruction, ATNTAtDepthThreeReachesTheShipOneHopEveryQuarterSecond) {
  ArenaEngine t;
  Object* ship = SpawnAt("Fixture/Ship", {0, 0});
  Object* a = SpawnAt("Fixture/Body", {0, 1});
  Object* b = SpawnAt("Fixture/Body", {0, 2});
  Object* tnt = SpawnAt("Content/TNT", {0, 3});
  Object* below = SpawnAt("Fixture/Body", {0, 4});
  StickyOf(ship).Absorb(StickyOf(a));
  StickyOf(a).Absorb(StickyOf(b));
  StickyOf(b).Absorb(StickyOf(tnt));
  StickyOf(tnt).Absorb(StickyOf(below));
  BoomTimes booms;
  // This order fixes the indices used below: 0 is the TNT, 1 is b, 2 is below, 3 is a and 4 is the
  // ship.
  for (Object* o : {tnt, b, below, a, ship}) booms.Watch(StickyOf(o));

  BulletAt(tnt, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return booms.times[4] >= 0; }, 120));
  float t0 = booms.times[0];
  const float frame = 1.0f / 60 + 0.001f;
  // The reaction spreads both up and down the tree. b and below are one hop from the TNT and go at
  // 0.25 s, a at 0.5 s and the ship at 0.75 s. Each time may be off by one frame, as explosions
  // are only noticed frame by frame.
  EXPECT_NEAR(booms.times[1] - t0, 0.25f, frame);
  EXPECT_NEAR(booms.times[2] - t0, 0.25f, frame);
  EXPECT_NEAR(booms.times[3] - t0, 0.5f, frame);
  EXPECT_NEAR(booms.times[4] - t0, 0.75f, frame);
  EXPECT_TRUE(zarnock::Player::Destroyed());
}

TEST(StickyDestruction, TwoBulletsInOneStepExplodeAndScoreOnce) {
  ArenaEngine t;
  Object* ship = SpawnAt("Fixture/Ship", {0, -3});
  Object* clumpTurret = SpawnAt("Content/Turret", {0, -2});
  // The turret has to hang on the ship for its bullets to count as the player's; a free turret's
  // hits score nothing.
  StickyOf(ship).Absorb(StickyOf(clumpTurret));
  testing_support::AddInSession<ScoreController>("Score");
  Ref<Object> target = SpawnAt("Fixture/Body", {4, 2});
  auto* turret = clumpTurret->Find<zarnock::Turret>();
  BulletAt(target.Get(), turret);
  // Comes from the right, turned by 180 degrees, as the mirror image of the first bullet, so both
  // reach the target together.
  Object* second = SpawnAt("Content/TurretBullet", {4.45f, 2}, 180);
  second->Find<TurretBullet>()->Init(*turret);
  int before = ScoreController::Score();
  int multiplier = ScoreController::Multiplier();
  ASSERT_TRUE(t.RunUntil([&] { return !target; }, 30));
  // An ordinary body is worth the multiplier once. Scoring each bullet would give twice that.
  EXPECT_EQ(ScoreController::Score() - before, multiplier);
  EXPECT_EQ(Journaled("BoomSoundSticky:created"), 1);
}

TEST(StickyDestruction, OnlyThePlayersBulletsScoreThreeTimesForTNTAndOnceOtherwise) {
  struct Case {
    const char* target;
    bool playersBullet;
    int factor;
  };
  const Case cases[] = {{"Content/TNT", true, 3}, {"Fixture/Body", true, 1}, {"Content/TNT", false, 0},
                        {"Fixture/Body", false, 0}};
  // Every case gets a fresh engine, so neither score nor bodies carry over to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + (c.playersBullet ? " by the player" : " by a free turret"));
    ArenaEngine t;
    Object* ship = SpawnAt("Fixture/Ship", {0, -3});
    Object* turretObject = SpawnAt("Content/Turret", {0, -2});
    if (c.playersBullet) StickyOf(ship).Absorb(StickyOf(turretObject));
    testing_support::AddInSession<ScoreController>("Score");
    Object* target = SpawnAt(c.target, {4, 2});
    Object* bullet = BulletAt(target, turretObject->Find<zarnock::Turret>());
    int before = ScoreController::Score();
    int multiplier = ScoreController::Multiplier();
    // Called directly with the bullet, so the award is measured with no flight or contact in
    // between.
    StickyOf(target).GetExplosive()->DoTheBoom(target->Position(), bullet->Find<TurretBullet>());
    EXPECT_EQ(ScoreController::Score() - before, c.factor * multiplier);
  }
}

TEST(StickyDestruction, ALoneTNTSpawnsNoVisualsFortyPercentOfTheTimeButAlwaysItsSound) {
  ArenaEngine t(7);
  SpawnAt("Fixture/Ship", {0, -4});
  const int trials = 1000;
  for (int i = 0; i < trials; ++i) {
    // Spreads the bodies over a grid of 40 columns and 25 rows, two units between rows, to keep
    // each TNT alone.
    Object* tnt = SpawnAt("Content/TNT", {static_cast<float>(i % 40), 3.0f + static_cast<float>(i / 40) * 2});
    StickyOf(tnt).GetExplosive()->DoTheBoom(tnt->Position(), nullptr);
  }
  t.Frames(2);
  EXPECT_EQ(Journaled("BoomSoundTNT:created"), trials);
  // Works because a lone TNT makes at most one visual; with two from one body the subtraction
  // would undercount the silent ones. The expected number is 400 with a standard deviation of
  // about 15, so the limits of 350 and 450 leave a little over three deviations on each side.
  int silent = trials - Journaled("visual:created");
  EXPECT_GT(silent, 350);
  EXPECT_LT(silent, 450);
}

// A bullet that touches a body and its child in the same physics step
// explodes both; the child has broken off by then, so it must not take
// itself off the ship's counters a second time.
TEST(StickyDestruction, APieceExplodingInTheStepItBrokeOffLeavesTheShipsCountsRight) {
  ArenaEngine t;
  Object* ship = SpawnAt("Fixture/Ship", {0, 0});
  Object* a = SpawnAt("Fixture/Body", {0, 1});
  Object* b = SpawnAt("Fixture/Body", {0, 2});
  Object* tnt = SpawnAt("Content/TNT", {0, 3});
  Object* keep = SpawnAt("Fixture/Body", {1, 0});
  StickyOf(ship).Absorb(StickyOf(a));
  StickyOf(a).Absorb(StickyOf(b));
  StickyOf(b).Absorb(StickyOf(tnt));
  StickyOf(ship).Absorb(StickyOf(keep));
  ASSERT_EQ(StickyOf(ship).NumDescendents(), 4);
  // Two direct calls with no step between them stand for one bullet hitting both. The first takes
  // a, b and the TNT off the ship, 4 - 3 = 1. Were b still counted there, the second would take
  // off two more and leave -1.
  StickyOf(a).GetExplosive()->DoTheBoom(a->Position(), nullptr);
  StickyOf(b).GetExplosive()->DoTheBoom(b->Position(), nullptr);
  EXPECT_EQ(StickyOf(ship).NumDescendents(), 1);
  EXPECT_EQ(StickyOf(ship).NumTNTs(), 0);
  EXPECT_EQ(StickyOf(tnt).NumDescendents(), 0);
  t.Steps(2);
  // Checked again after the exploded objects have really gone, as their removal must not lower the
  // counters a second time.
  EXPECT_EQ(StickyOf(ship).NumDescendents(), 1);
  EXPECT_EQ(StickyOf(ship).DirectChildren().size(), 1u);
}

// A piece that broke off in this step and is absorbed by a free tree in the
// same step takes nothing of the exploded body with it.
TEST(StickyDestruction, APieceAbsorbedInTheStepItBrokeOffLeavesTheExplodedBodyBehind) {
  ArenaEngine t;
  Object* ship = SpawnAt("Fixture/Ship", {0, 0});
  Object* a = SpawnAt("Fixture/Body", {0, 1});
  Object* b = SpawnAt("Fixture/Body", {0, 2});
  Object* c = SpawnAt("Fixture/Body", {0, 3});
  Object* absorber = SpawnAt("Fixture/Body", {3, 3});
  StickyOf(ship).Absorb(StickyOf(a));
  StickyOf(a).Absorb(StickyOf(b));
  StickyOf(b).Absorb(StickyOf(c));
  StickyOf(a).GetExplosive()->DoTheBoom(a->Position(), nullptr);
  ASSERT_EQ(StickyOf(ship).NumDescendents(), 0);
  // Absorbing turns a tree round so that the touched node comes first and its former parent
  // becomes its child. A leftover link from b to a would therefore pull a along and give 3 instead
  // of 2.
  StickyOf(absorber).Absorb(StickyOf(b));
  EXPECT_EQ(StickyOf(absorber).NumDescendents(), 2);
  // The exploded body still hangs on the ship as an object until it is destroyed, though the ship
  // no longer counts it.
  EXPECT_EQ(a->Parent(), ship);
  EXPECT_EQ(StickyOf(ship).NumDescendents(), 0);
  t.Steps(2);
  EXPECT_EQ(StickyOf(absorber).NumDescendents(), 2);
  EXPECT_EQ(StickyOf(ship).NumDescendents(), 0);
}

// Lethal trash and a free body touch the clump's body in the same step: the
// exploded body absorbs nothing, or it would take it along uncounted.
TEST(StickyDestruction, ABodyThatExplodedThisStepAbsorbsNothing) {
  ArenaEngine t;
  Object* ship = SpawnAt("Fixture/Ship", {0, 0});
  Object* a = SpawnAt("Fixture/Body", {0, 1});
  Ref<Object> loose = SpawnAt("Fixture/Body", {0, 2});
  StickyOf(ship).Absorb(StickyOf(a));
  StickyOf(a).GetExplosive()->DoTheBoom(a->Position(), nullptr);
  // Both sides are called, as in a real contact, because either one could start the absorption.
  // Neither may, whichever comes first.
  StickyOf(a).HandleStickyCollision(StickyOf(loose.Get()), Vec3(0, 1.5f, 0));
  StickyOf(loose.Get()).HandleStickyCollision(StickyOf(a), Vec3(0, 1.5f, 0));
  EXPECT_EQ(StickyOf(ship).NumDescendents(), 0);
  t.Steps(2);
  // Had the loose body been attached to a, it would have been carried by an object about to be
  // destroyed.
  EXPECT_TRUE(loose);
  EXPECT_EQ(StickyOf(ship).NumDescendents(), 0);
}
