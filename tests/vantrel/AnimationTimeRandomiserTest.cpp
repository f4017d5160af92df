/*
 * Checks that AnimationTimeRandomiser moves all layers of a graph to one shared random point, once
 * per enable. Each pass of the loop enables the object, lets a frame apply the jump, compares both
 * layers, and runs on to see that they stay together.
 */
#include "vantrel/AnimationTimeRandomiser.h"

#include <gtest/gtest.h>

#include "platform/anim/GraphPlayer.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"
#include "tests/support/TestEngine.h"

using platform::Object;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;

TEST(AnimationTimeRandomiser, EveryLayerStartsAtOneRandomPointOncePerEnable) {
  TestEngineOptions o;
  o.content = "vantrel";
  TestEngine te(o);
  auto json = platform::Json::parse(
      R"({"kind":"template","object":{"name":"Blinker","components":[)"
      R"({"type":"GraphPlayer","graph":"Animations/TwoLayers"},{"type":"AnimationTimeRandomiser"}]}})");
  platform::AssetContext ctx{"Blinker", "Blinker.json"};
  Object* blinker = Object::CreateFrom(*platform::Template::FromJson(json, ctx));
  auto* animator = blinker->Find<platform::GraphPlayer>();

  // No expected time is negative, so the first pass has nothing to clash with; later passes
  // compare with the pass before.
  float previous = -1;
  for (int enable = 0; enable < 3; ++enable) {
    te.Frame();  // the routine runs at the end of the frame
    const float t = animator->NormalizedTime(0);
    EXPECT_FLOAT_EQ(animator->NormalizedTime(1), t);
    EXPECT_GT(t, 0.0f);
    EXPECT_NE(t, previous) << "a new point per enable";
    EXPECT_TRUE(animator->IsInState(0, "Idle"));
    EXPECT_TRUE(animator->IsInState(1, "Pulse"));
    previous = t;
    te.Frames(2);
    EXPECT_NEAR(animator->NormalizedTime(1), animator->NormalizedTime(0), 1e-5f) << "no re-randomising per frame";
    // Switching the object off and on counts as a new enable, and the frame at the top of the next
    // pass applies the new point.
    blinker->SetActive(false);
    blinker->SetActive(true);
  }
}
