// The ship's clump on the real content: trash sticks to the flying ship and
// turns with its spin, and a turret that the clump has collected scores when
// its bullet blows up a free TNT.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Arena.h"
#include "TestEngine.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/ScoreController.h"
#include "game/gameplay/Sticky.h"
#include "game/gameplay/TurretBullet.h"
#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsBody.h"

using namespace platform;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;
using zarnock::Player;
using zarnock::ScoreController;
using zarnock::Sticky;

namespace {

/// Frames of exactly one physics step each.
void Steps(TestEngine& t, int n) {
  for (int i = 0; i < n; ++i) t.engine().RunFrame(Clock::FIXED_STEP);
}

/// a - b in degrees, in (-180, 180].
float AngleDelta(float a, float b) { return std::remainder(a - b, 360.0f); }

float Heading(Vec3 v) { return std::atan2(v.y, v.x) * 180.0f / 3.14159265f; }

Object* SpawnAt(const char* path, Vec2 at, float angle = 0) {
  return testing_support::SpawnInSession(path, at, angle);
}

}  // namespace

TEST(ShipClump, TheShipCollectsTrashAndItsSpinTurnsTheClump) {
  TestEngineOptions o;
  o.firstScene = "Gameplay";
  o.seed = 3;
  TestEngine t(o);
  t.Frame();
  Player* ship = Player::I();
  ASSERT_TRUE(ship);
  Sticky& root = *ship->Sticky();
  Object* shipObject = ship->GetObject();

  // The scene's first trash lies ahead on the ship's line.
  ASSERT_TRUE(t.RunUntil([&] { return root.NumDescendents() >= 1; }, 60 * 8)) << t.Dump();
  Ref<Sticky> node = root.DirectChildren().front();
  ASSERT_TRUE(node);
  EXPECT_EQ(node->Root(), &root);
  EXPECT_TRUE(node->IsConnectedToPlayer());
  EXPECT_TRUE(node->GetObject()->IsDescendantOf(shipObject));
  EXPECT_EQ(node->torque, 0.0f);
  EXPECT_TRUE(node->Body()->IsCarried());

  const Vec3 local = shipObject->InverseTransformPoint(node->GetObject()->Position());
  struct Phase {
    Key key;
    int steps;
  };
  // No input, then more spin (left), then against the spin until it turns
  // the other way (right).
  const Phase phases[] = {{Key::None, 25}, {Key::Left, 25}, {Key::Right, 120}};
  float torqueBefore = root.torque;
  for (const Phase& phase : phases) {
    SCOPED_TRACE(phase.key == Key::Left ? "left" : phase.key == Key::Right ? "right" : "no input");
    if (phase.key != Key::None) t.Key(phase.key, true);
    for (int i = 0; i < phase.steps; ++i) {
      ASSERT_TRUE(node) << "the collected trash was lost";
      float shipAngle = shipObject->ZAngle();
      float offsetHeading = Heading(node->GetObject()->Position() - shipObject->Position());
      Steps(t, 1);
      // The ship turns by its spin each step, and the clump with it.
      float turned = AngleDelta(shipObject->ZAngle(), shipAngle);
      EXPECT_NEAR(turned, root.torque, 1e-3f);
      EXPECT_NEAR(AngleDelta(Heading(node->GetObject()->Position() - shipObject->Position()), offsetHeading), turned,
                  1e-2f);
      Vec3 nowLocal = shipObject->InverseTransformPoint(node->GetObject()->Position());
      EXPECT_NEAR((nowLocal - local).Length(), 0.0f, 1e-3f);
      EXPECT_EQ(node->Body()->Velocity(), ship->Velocity());
    }
    if (phase.key != Key::None) t.Key(phase.key, false);
    if (phase.key == Key::None) {
      EXPECT_EQ(root.torque, torqueBefore);
    } else if (phase.key == Key::Left) {
      EXPECT_GT(root.torque, torqueBefore);
    } else {
      EXPECT_LT(root.torque, 0.0f);
    }
    torqueBefore = root.torque;
  }

  // Flying on, the clump keeps growing.
  int collected = root.NumDescendents();
  t.Seconds(20);
  EXPECT_GT(root.NumDescendents(), collected);
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

TEST(ShipClump, ATurretOfTheClumpShootsAFreeTNTForThreeTimesTheMultiplier) {
  TestEngineOptions o;
  o.seed = 2;
  TestEngine t(o);
  Object* shipObject = SpawnAt("Content/Ship", {0, 0});
  Player* ship = shipObject->Find<Player>();
  // Hold the ship still so the shot's line is known.
  shipObject->Find<PhysicsBody>()->SetVelocity({0, 0});
  ship->Sticky()->torque = 0;
  testing_support::StartGameSession();
  testing_support::AddInSession<ScoreController>("Score");
  Object* turret = SpawnAt("Content/Turret", {0, 1.2f}, 90);
  ship->Sticky()->Absorb(*turret->Find<Sticky>());
  ASSERT_TRUE(turret->Find<Sticky>()->IsConnectedToPlayer());

  // The turret's own animation fires it.
  auto bullets = [&] { return t.engine().FindAll<zarnock::TurretBullet>(); };
  ASSERT_TRUE(t.RunUntil([&] { return !bullets().empty(); }, 60 * 2)) << "the turret never fired";
  zarnock::TurretBullet* bullet = bullets().front();
  EXPECT_TRUE(bullet->WasShotFromPlayer());
  EXPECT_EQ(bullet->Owner(), turret);

  Object* bulletObject = bullet->GetObject();
  Vec3 ahead = bulletObject->Position() + bulletObject->Right() * 1.5f;
  Ref<Object> tnt = SpawnAt("Content/TNT", {ahead.x, ahead.y});
  int booms = 0;
  Callback counted = Callback::Lambda([&] { ++booms; });
  tnt->Find<Sticky>()->onDestroyed.Subscribe(counted);
  int scoreChanges = 0;
  Callback scoreCounted = Callback::Lambda([&] { ++scoreChanges; });
  ScoreController::onScoreChanged.Subscribe(scoreCounted);
  const int before = ScoreController::Score();
  const int multiplier = ScoreController::Multiplier();
  EXPECT_EQ(multiplier, 2);  // 1 + the turret in the clump

  ASSERT_TRUE(t.RunUntil([&] { return !tnt; }, 60)) << "the bullet missed";
  ScoreController::onScoreChanged.Unsubscribe(scoreCounted);
  EXPECT_LT(Time::GameTime(), ScoreController::SCORE_PERIOD);
  EXPECT_EQ(ScoreController::Score() - before, 3 * multiplier);
  EXPECT_EQ(scoreChanges, 1);
  EXPECT_EQ(booms, 1);
  EXPECT_TRUE(bullets().empty());
  EXPECT_TRUE(t.engine().FindObject("BoomSoundTNT(Clone)"));
  EXPECT_EQ(ship->Sticky()->NumDescendents(), 1);
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

// Lethal trash is as heavy as anything in the game: a clump body that runs
// into it explodes, and the ship flies on at its own speed, not pushed back.
TEST(ShipClump, TheClumpRunningIntoLethalTrashDoesNotSlowTheShip) {
  TestEngineOptions o;
  o.seed = 3;
  TestEngine t(o);
  Object* shipObject = SpawnAt("Content/Ship", {0, 0});
  Player* ship = shipObject->Find<Player>();
  ship->Sticky()->torque = 0;
  testing_support::StartGameSession();
  testing_support::AddInSession<ScoreController>("Score");
  Ref<Object> attached = SpawnAt("Content/TrashMedium1", {0.9f, 0});
  ship->Sticky()->Absorb(*attached->Find<Sticky>());
  SpawnAt("Content/TrashDeath1", {2.4f, 0});

  ASSERT_TRUE(t.RunUntil([&] { return !attached; }, 60 * 3)) << "the clump never reached the lethal trash";
  EXPECT_FALSE(Player::Destroyed());
  Steps(t, 5);
  EXPECT_EQ(ship->Velocity(), Vec2(Player::HORIZONTAL_VELOCITY, 0));
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}
