/*
 * Checks the operations an animation can call by name on its object through AnimationHelper:
 * setting graph parameters, disabling, self-destruction and playing sounds. Each test ends by
 * requiring a log without warnings or errors, so an operation that does its job but complains
 * still fails.
 */
#include "vantrel/AnimationHelper.h"

#include <gtest/gtest.h>

#include "platform/anim/GraphPlayer.h"
#include "platform/audio/AudioFacility.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"
#include "tests/support/TestEngine.h"

using platform::Object;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;

namespace {

// Builds the object from a template, so both components come from JSON as they would in content.
// The graph path resolves against the engine's content folder, so a TestEngine on the "vantrel"
// fixture must exist first.
Object* Animated() {
  auto json = platform::Json::parse(
      R"({"kind":"template","object":{"name":"Banner","components":[)"
      R"({"type":"GraphPlayer","graph":"Animations/TwoLayers"},{"type":"AnimationHelper"}]}})");
  platform::AssetContext ctx{"Banner", "Banner.json"};
  return Object::CreateFrom(*platform::Template::FromJson(json, ctx));
}

}  // namespace

TEST(AnimationHelper, AnimationEventsSetBoolsAndEndTheObject) {
  TestEngineOptions o;
  o.content = "vantrel";
  TestEngine te(o);
  Object* banner = Animated();
  auto* animator = banner->Find<platform::GraphPlayer>();
  ASSERT_TRUE(banner->CallOperation("SetAnimatorBoolTrue", "IsScrolledToTop"));
  EXPECT_TRUE(animator->Parameter("IsScrolledToTop"));
  ASSERT_TRUE(banner->CallOperation("SetAnimatorBoolFalse", "IsScrolledToTop"));
  EXPECT_FALSE(animator->Parameter("IsScrolledToTop"));

  ASSERT_TRUE(banner->CallOperation("DisableObject"));
  EXPECT_FALSE(banner->ActiveFlag());

  // The Ref turns null once the object is destroyed, while the raw banner pointer must not be used
  // after the frame below.
  platform::Ref<Object> ref = banner;
  ASSERT_TRUE(banner->CallOperation("SelfDestruct"));
  EXPECT_TRUE(ref) << "destruction waits for the end of the frame";
  te.Frame();
  EXPECT_EQ(ref, nullptr);
  EXPECT_EQ(te.Problems(), 0) << te.Dump();
}

TEST(AnimationHelper, PlaysNamedSoundsHereAndAtItsPosition) {
  TestEngine te;
  te.Frame();
  Object* o = Object::Create("Blast");
  o->SetPosition({3, 2, 0});
  auto* helper = o->Add<vantrel::AnimationHelper>();
  // Measured as a difference, so sounds that are already playing don't affect the result.
  const size_t before = platform::AudioFacility::Current()->PlayingCount();
  helper->PlaySound("ui-click");
  helper->PlaySoundAtThisLocation("ui-click");
  EXPECT_GT(platform::AudioFacility::Current()->PlayingCount(), before);
  EXPECT_EQ(te.Problems(), 0) << te.Dump();
}
