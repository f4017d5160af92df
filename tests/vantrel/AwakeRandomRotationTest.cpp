/*
 * Checks that AwakeRandomRotation sets a random Euler rotation as the object is created and then
 * removes itself within a frame. The second test replays the generator from the same seed to work
 * out the expected rotation.
 */
#include "vantrel/AwakeRandomRotation.h"

#include <gtest/gtest.h>

#include "tests/support/TestEngine.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Template.h"

using platform::Object;
using testing_support::TestEngine;

namespace {

// The ranges are JSON members pasted in after a comma, so they must not be empty or end in a
// comma.
Object* Spin(const char* ranges) {
  auto json = platform::Json::parse(std::string(R"({"kind":"template","object":{"name":"Rock","components":[)"
                                                R"({"type":"AwakeRandomRotation",)") + ranges + "}]}}");
  platform::AssetContext ctx{"Rock", "Rock.json"};
  auto tmpl = platform::Template::FromJson(json, ctx);
  return Object::CreateFrom(*tmpl);
}

}  // namespace

TEST(AwakeRandomRotation, ZeroRangesKeepIdentityAndTheComponentStillGoes) {
  TestEngine te;
  Object* o = Spin(R"("_minMaxX":[0,0],"_minMaxY":[0,0],"_minMaxZ":[0,0])");
  EXPECT_EQ(o->Rotation(), platform::Quat::Identity());
  te.Frame();
  EXPECT_EQ(o->Find<vantrel::AwakeRandomRotation>(), nullptr);
}

TEST(AwakeRandomRotation, DrawsEachAxisInItsRangeInXYZOrder) {
  TestEngine te;
  platform::Random::Seed(7);
  // These calls repeat the component's draws in the same order, Y included although its range is a
  // single value; another order would give other angles.
  float x = platform::Random::Between(-10.0f, 10.0f);
  float y = platform::Random::Between(0.0f, 0.0f);
  float z = platform::Random::Between(90.0f, 180.0f);
  platform::Random::Seed(7);
  Object* o = Spin(R"("_minMaxX":[-10,10],"_minMaxY":[0,0],"_minMaxZ":[90,180])");
  platform::Quat expected = platform::Quat::Euler(x, y, z);
  EXPECT_NEAR(platform::Quat::Dot(o->Rotation(), expected), 1.0f, 1e-6f);
}
