/*
 * Checks the ship's response to input, its height limit and its destruction, using the real
 * components in a small scene. Keys go in through the engine, physics steps turn them into changes
 * of velocity and torque, and the tests read the result from the ship or its body. The exact
 * numbers depend on the fixture's 50 frames a second, which makes each frame one step. Sounds are
 * judged by play counts and time by the global time scale.
 */
#include "game/gameplay/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Arena.h"
#include "TestEngine.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/audio/SoundPlayer.h"
#include "vantrel/SoundController.h"

using platform::Key;
using platform::Vec2;
using testing_support::TestEngine;
using zarnock::Player;

namespace {

/// One physics step per frame, so a frame is one step of input response.
struct Fixture {
  TestEngine t{{.content = "gameplay", .fps = 50}};
  platform::Object* session = testing_support::StartGameSession();
  Player* ship = testing_support::SpawnInSession("Bodies/Ship")->Find<Player>();
  platform::PhysicsBody* body = ship->GetObject()->Find<platform::PhysicsBody>();

  /// Holds the keys from the next physics step on.
  void Hold(std::initializer_list<Key> keys, bool down = true) {
    // The frame here only brings the keys in. The first response shows after one more frame, which
    // is why the tests step again before they read the ship.
    for (Key k : keys) t.Key(k, down);
    t.Frame();
  }
  /// Plays of a sound so far (the fixture's library has one variant of each).
  static int Plays(const char* name) {
    // An unknown sound gives -1, which keeps it apart from one that has not played yet.
    platform::SoundPlayer* s = vantrel::SoundController::Get(name);
    return s ? static_cast<int>(s->PlayCount()) : -1;
  }
  int Thrusters() const { return Plays("thrusters"); }
};

}  // namespace

TEST(PlayerTest, StartState) {
  Fixture f;
  EXPECT_EQ(Player::I(), f.ship);
  EXPECT_EQ(f.ship->Torque(), 2.0f);
  EXPECT_EQ(f.ship->Velocity(), Vec2(1, 0));
  EXPECT_FALSE(Player::Destroyed());
  EXPECT_FALSE(Player::JustReceivedInput());
  // Deactivating the ship is enough to clear the static instance.
  f.ship->GetObject()->SetActive(false);
  EXPECT_EQ(Player::I(), nullptr);
}

TEST(PlayerTest, VerticalStepsOpposingTheMotionAreStronger) {
  Fixture f;
  f.Hold({Key::Down});
  f.t.Frame();
  EXPECT_FLOAT_EQ(f.ship->Velocity().y, -0.25f) << "from rest down opposes the sign of 0";
  EXPECT_TRUE(Player::JustReceivedInput());
  f.t.Frame();
  // The first step down was 0.25, as it opposed the motion. Now the ship already moves down, so
  // the step is only 0.1.
  EXPECT_FLOAT_EQ(f.ship->Velocity().y, -0.35f);
  EXPECT_FLOAT_EQ(f.ship->Velocity().x, 1.0f);
  // From -0.35 it takes 37 steps of 0.1 to reach -4, so 60 leave plenty to prove the clamp.
  for (int i = 0; i < 60; ++i) f.t.Frame();
  EXPECT_FLOAT_EQ(f.ship->Velocity().y, -4.0f) << "clamped";
}

TEST(PlayerTest, UpFromRestAndSpinSteps) {
  struct Case {
    Key key;
    float vy, torque;
  };
  // Up from rest gets the small step of 0.1, since a speed of 0 counts as positive. Spin starts at
  // 2: left adds 0.05 along with it, while right works against it and takes off 0.125.
  const Case cases[] = {{Key::Up, 0.1f, 2.0f}, {Key::Left, 0.0f, 2.05f}, {Key::Right, 0.0f, 1.875f}};
  for (const Case& c : cases) {
    // A new fixture for each case, so every key acts on the starting velocity and spin.
    Fixture f;
    f.Hold({c.key});
    f.t.Frame();
    EXPECT_FLOAT_EQ(f.ship->Velocity().y, c.vy);
    EXPECT_FLOAT_EQ(f.ship->Torque(), c.torque);
  }
}

TEST(PlayerTest, ThrustersPlayOncePerInputChange) {
  Fixture f;
  f.Hold({Key::Up, Key::Right});
  f.t.Frame();
  EXPECT_EQ(f.Thrusters(), 2) << "both axes start in the same step";
  f.t.Frame();
  f.t.Frame();
  EXPECT_EQ(f.Thrusters(), 2) << "holding does not repeat it";
  f.Hold({Key::Up}, false);
  f.t.Frame();
  EXPECT_EQ(f.Thrusters(), 2) << "releasing is no new input";
  // Right has been held all along and adds nothing; only the new vertical input plays the sound.
  f.Hold({Key::Down});
  f.t.Frame();
  EXPECT_EQ(f.Thrusters(), 3);
}

TEST(PlayerTest, VerticalPositionIsClampedAtFour) {
  Fixture f;
  platform::Object* o = f.ship->GetObject();
  o->SetPosition({0, 4.0f, 0});
  f.body->SetVelocity({1, 0.5f});
  f.t.Frame();
  EXPECT_FLOAT_EQ(f.ship->Velocity().y, 0.5f) << "exactly 4 is not corrected";
  // Beyond the limit the ship is put back to 4 and loses its vertical speed, but keeps its
  // horizontal speed of 1.
  o->SetPosition({0, 4.2f, 0});
  f.t.Frame();
  EXPECT_EQ(f.ship->Velocity(), Vec2(1, 0));
  EXPECT_NEAR(o->Position().y, 4.0f, 1e-4);
  o->SetPosition({0, -4.2f, 0});
  f.body->SetVelocity({1, -1});
  f.t.Frame();
  EXPECT_EQ(f.ship->Velocity(), Vec2(1, 0));
  EXPECT_NEAR(o->Position().y, -4.0f, 1e-4);
}

TEST(PlayerTest, DestructionSlowsTimeToZeroInOneRealSecond) {
  Fixture f;
  struct Listener {
    int fired = 0;
    void Hit() { ++fired; }
  } listener;
  Player::onDestroyed.Subscribe(platform::Callback::Of<&Listener::Hit>(&listener));
  // Counted beforehand, so the check below measures only what the destruction adds.
  int booms = Fixture::Plays("player-boom");
  // Fires the event of the ship's sticky part by hand, so the whole destruction runs without a
  // collision.
  f.ship->Sticky()->onDestroyed.Fire();
  EXPECT_TRUE(Player::Destroyed());
  EXPECT_EQ(listener.fired, 1);
  EXPECT_EQ(Fixture::Plays("player-boom"), booms + 1);
  // Halfway the scale should be near 0.5, and the bounds are loose because only the end value is
  // exact. The extra frame below lets the slowdown finish if it falls just short of the full
  // second.
  f.t.Seconds(0.5);
  EXPECT_GT(platform::Time::TimeScale(), 0.3f);
  EXPECT_LT(platform::Time::TimeScale(), 0.7f);
  f.t.Seconds(0.5);
  f.t.Frame();
  EXPECT_EQ(platform::Time::TimeScale(), 0.0f);
  EXPECT_NE(Player::I(), nullptr) << "the ship stays in the scene";
}
