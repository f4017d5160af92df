// GraphPlayer state machines: transitions, exit time, events, playing from a
// normalized time, curves, update modes, and the errors bad controllers give.

#include "platform/anim/GraphPlayer.h"

#include <gtest/gtest.h>

#include "Recorder.h"
#include "TestEngine.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"

using namespace platform;
using testing_support::Recorder;
using testing_support::TestEngine;

namespace {

struct Rig {
  TestEngine t{{.content = "anim"}};
  Object* root = nullptr;
  GraphPlayer* anim = nullptr;
  Object* panel = nullptr;
  Object* title = nullptr;
  Rig() {
    Recorder::Journal().clear();
    root = Object::CreateFrom(*Resources::Require<Template>("Templates/Animated"));
    anim = root->Find<GraphPlayer>();
    panel = root->FindChild("Panel");
    title = panel->FindChild("Title");
    Recorder::Journal().clear();
  }
};

std::vector<std::string> Pings() {
  std::vector<std::string> out;
  for (const auto& e : Recorder::Journal())
    if (e.rfind("anim:ping(", 0) == 0) out.push_back(e.substr(10, e.size() - 11));
  return out;
}

}  // namespace

TEST(GraphPlayer, BoolAndTriggerTransitionsAndTheTriggerIsConsumed) {
  Rig r;
  ASSERT_EQ(r.anim->LayerCount(), 2);
  EXPECT_TRUE(r.anim->IsInState(0, "Idle"));
  EXPECT_EQ(r.anim->CurrentStateId(0), GraphPlayer::StateId("Base.Idle"));
  EXPECT_EQ(r.anim->CurrentStateId(1), GraphPlayer::StateId("Overlay.Spin"));

  r.anim->SetParameter("Open", true);
  EXPECT_TRUE(r.anim->Parameter("Open"));
  r.t.Frame();
  EXPECT_TRUE(r.anim->IsInState(0, "Base.Opened"));

  // A trigger set where no transition uses it waits until one does.
  r.anim->Fire("Go");
  r.t.Frames(3);
  EXPECT_TRUE(r.anim->IsInState(0, "Opened"));
  r.anim->SetParameter("Open", false);
  r.t.Frame();
  EXPECT_TRUE(r.anim->IsInState(0, "Idle"));
  r.t.Frame();
  EXPECT_TRUE(r.anim->IsInState(0, "Burst"));

  // Consumed: after Burst ends (exit time 1, one second) Idle stays.
  r.anim->Advance(1.0f);
  EXPECT_TRUE(r.anim->IsInState(0, "Idle"));
  r.anim->Advance(0.1f);
  EXPECT_TRUE(r.anim->IsInState(0, "Idle"));
  r.anim->Fire("Go");
  r.anim->CancelFire("Go");
  r.anim->Advance(0.1f);
  EXPECT_TRUE(r.anim->IsInState(0, "Idle"));
  EXPECT_EQ(r.t.Problems(), 0) << r.t.Dump();
}

TEST(GraphPlayer, AtTimeWaitsForTheNormalizedTimeAndEventsAtTheEndFireOnce) {
  Rig r;
  r.anim->Play("Burst", 0, 0);
  r.anim->Advance(0.5f);
  EXPECT_TRUE(r.anim->IsInState(0, "Burst"));
  EXPECT_NEAR(r.anim->NormalizedTime(0), 0.5f, 1e-6);
  r.anim->Advance(0.49f);
  EXPECT_TRUE(r.anim->IsInState(0, "Burst"));
  EXPECT_TRUE(Pings().empty());
  r.anim->Advance(0.02f);
  EXPECT_TRUE(r.anim->IsInState(0, "Idle"));
  EXPECT_EQ(Pings(), (std::vector<std::string>{"end"}));
}

TEST(GraphPlayer, EventsFireInTimeOrderExactlyOncePerPassHoweverTheFramesFall) {
  // Idle loops every 0.5 s with events at 0.1 ("a") and 0.3 ("b"), listed
  // out of order in the file. Three seconds pass each six times.
  std::vector<std::string> expected;
  for (int i = 0; i < 6; ++i) { expected.push_back("a"); expected.push_back("b"); }

  const std::vector<std::vector<float>> splits = {
      {3.0f},                                        // one frame wraps the loop six times
      std::vector<float>(180, 1.0f / 60.0f),         // 60 fps
      {0.1f, 0.2f, 0.0f, 0.05f, 0.15f, 1.0f, 0.7f, 0.3f, 0.5f},  // landing exactly on events and loop ends
  };
  for (const auto& split : splits) {
    Rig r;
    for (float dt : split) r.anim->Advance(dt);
    EXPECT_EQ(Pings(), expected) << split.size() << " frames";
  }
}

TEST(GraphPlayer, PlayingFromANormalizedTimeSkipsEarlierEventsAndFiresOneAtThatTime) {
  Rig r;
  // Normalized 0.6 of 0.5 s is 0.3 s, the time of "b".
  r.anim->Play("Idle", 0, 0.6f);
  EXPECT_NEAR(r.anim->NormalizedTime(0), 0.6f, 1e-6);
  r.anim->Advance(0.1f);
  EXPECT_EQ(Pings(), (std::vector<std::string>{"b"}));
  r.anim->Advance(0.2f);  // wraps to 0.1 s: "a"
  EXPECT_EQ(Pings(), (std::vector<std::string>{"b", "a"}));

  // By id, as a randomiser replays the current state of every layer.
  r.anim->Play(r.anim->CurrentStateId(1), 1, 0.25f);
  EXPECT_NEAR(r.anim->NormalizedTime(1), 0.25f, 1e-6);

  LogCapture log;
  r.anim->Play("Nowhere", 0, 0);
  EXPECT_EQ(log.CountContaining(LogLevel::Error, "no state \"Nowhere\""), 1);
  EXPECT_TRUE(r.anim->IsInState(0, "Idle"));
}

TEST(GraphPlayer, CurvesDriveChildPathsPositionActiveRotationAndAlpha) {
  Rig r;
  auto* image = r.title->Find<Image>();
  EXPECT_FLOAT_EQ(image->GetTint().a, 0);  // the default state's pose applies at once
  r.anim->Advance(0.25f);
  EXPECT_NEAR(image->GetTint().a, 0.5f, 1e-5);
  // Overlay spins 90 degrees per second at speed 2 (one pass in 0.5 s).
  EXPECT_NEAR(r.root->ZAngle(), 45, 1e-3);

  r.anim->Play("Burst", 0, 0);
  r.anim->Advance(0.25f);
  EXPECT_NEAR(r.panel->LocalPosition().x, 25, 1e-4);
  EXPECT_TRUE(r.title->ActiveFlag());
  r.anim->Advance(0.25f);
  EXPECT_NEAR(r.panel->LocalPosition().x, 50, 1e-4);
  EXPECT_FALSE(r.title->ActiveFlag());
}

TEST(GraphPlayer, UnscaledModeAdvancesWhileTimeIsStopped) {
  Rig r;
  Object* other = Object::CreateFrom(*Resources::Require<Template>("Templates/Animated"));
  auto* unscaled = other->Find<GraphPlayer>();
  unscaled->clock = GraphClock::Unscaled;
  Time::SetTimeScale(0);
  r.t.Frames(6);
  EXPECT_FLOAT_EQ(r.anim->NormalizedTime(0), 0);
  EXPECT_NEAR(unscaled->NormalizedTime(0), 0.2f, 1e-5);  // 0.1 s of a 0.5 s state
}

TEST(GraphPlayer, ATransitionThatHidesItsOwnObjectStopsTheOtherLayersEvents) {
  Rig r;
  r.anim->graph = Resources::Require<AnimationGraph>("Animations/HideSelf");
  r.anim->Advance(0);
  // One advance: layer 0 reaches its exit time and enters a state that
  // deactivates the object; layer 1 would pass its event in the same advance.
  r.anim->Advance(1.0f);
  EXPECT_FALSE(r.root->ActiveFlag());
  EXPECT_TRUE(Pings().empty());
  EXPECT_EQ(r.t.Problems(), 0) << r.t.Dump();
}

TEST(GraphPlayer, ADefaultStateThatHidesItsOwnObjectLeavesTheAnimatorIdle) {
  TestEngine t({.content = "anim"});
  Recorder::Journal().clear();
  Object* o = Object::Create("Popup");
  o->SetActive(false);
  o->Add<Recorder>()->tag = "anim";
  auto* a = o->Add<GraphPlayer>();
  a->graph = Resources::Require<AnimationGraph>("Animations/StartHidden");
  o->SetActive(true);  // the default state's first pose deactivates it again
  EXPECT_FALSE(o->ActiveFlag());
  t.Frames(90);
  EXPECT_FLOAT_EQ(a->NormalizedTime(0), 0);
  EXPECT_TRUE(Pings().empty());
  Object::Destroy(o);
  t.Frames(2);

  // The same when the graph is swapped on a running animator.
  Object* root = Object::CreateFrom(*Resources::Require<Template>("Templates/Animated"));
  auto* b = root->Find<GraphPlayer>();
  b->graph = Resources::Require<AnimationGraph>("Animations/StartHidden");
  b->Advance(0.6f);
  EXPECT_FALSE(root->ActiveFlag());
  t.Frames(60);
  EXPECT_TRUE(Pings().empty());
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

TEST(GraphPlayer, AnEventWithoutAnOperationLogsTheControllerAndTheOperation) {
  TestEngine t({.content = "anim"});
  Object* o = Object::Create("Lonely");
  auto* a = o->Add<GraphPlayer>();
  a->graph = Resources::Require<AnimationGraph>("Animations/MissingOperation");
  t.Frames(70);  // two passes through the event
  EXPECT_EQ(t.log().CountContaining(LogLevel::Error, "Animations/MissingOperation"), 1) << t.Dump();
  EXPECT_EQ(t.log().CountContaining(LogLevel::Error, "\"Vanish\""), 1) << t.Dump();
}

TEST(GraphPlayer, MisuseLogsAndChangesNothing) {
  Rig r;
  LogCapture log;
  r.anim->SetParameter("Go", true);
  r.anim->Fire("Open");
  r.anim->SetParameter("Missing", true);
  EXPECT_EQ(log.CountContaining(LogLevel::Error, "is a trigger, not a bool"), 1);
  EXPECT_EQ(log.CountContaining(LogLevel::Error, "is a bool, not a trigger"), 1);
  EXPECT_EQ(log.CountContaining(LogLevel::Error, "no parameter \"Missing\""), 1);
  EXPECT_FALSE(r.anim->Parameter("Open"));
  r.anim->Advance(0.1f);
  EXPECT_TRUE(r.anim->IsInState(0, "Idle"));
}

TEST(AnimationGraph, BadControllersNameTheFileAndThePlace) {
  TestEngine t({.content = "anim"});
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"UnknownState", "/layers/0/states/0/transitions/0/to"},
      {"UnknownParameter", "/layers/0/states/1/transitions/0/conditions/0/parameter"},
      {"UnknownProperty", "/clips/C/curves/0/property"},
      {"MissingClip", "/layers/0/states/0/clip"},
      {"UnknownDefault", "/layers/0/defaultState"},
      {"NoCondition", "/layers/0/states/0/transitions/0"},
      {"KeysOutOfOrder", "/clips/C/curves/0/keys/1"},
      {"WrongValue", "/clips/C/curves/0/keys/0"},
      {"BoolWithTriggerTest", "/layers/0/states/0/transitions/0/conditions/0/is"},
      {"TooFast", "/layers/0/states/0/speed"},  // would fire looping events without end
      {"TooShort", "/clips/C/length"},
  };
  for (const auto& [name, place] : cases) {
    try {
      Resources::Load<AnimationGraph>("Bad/" + name);
      ADD_FAILURE() << name << " loaded";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.File(), "Bad/" + name + ".json") << e.what();
      EXPECT_EQ(e.Place(), place) << e.what();
    }
  }
}
