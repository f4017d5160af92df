/*
 * Checks that ForceWorldRotation brings its object to a fixed world rotation each frame, whatever
 * the parent does. It also checks that an object already at that rotation is not written to, by
 * comparing transform stamps.
 */
#include "vantrel/ForceWorldRotation.h"

#include <gtest/gtest.h>

#include "tests/support/TestEngine.h"
#include "platform/core/Object.h"

using platform::Object;
using platform::Quat;
using testing_support::TestEngine;

namespace {

// Compares component by component, so a quaternion and its negation count as different although
// they describe the same rotation.
void ExpectQuatEq(Quat a, Quat b) {
  EXPECT_FLOAT_EQ(a.x, b.x);
  EXPECT_FLOAT_EQ(a.y, b.y);
  EXPECT_FLOAT_EQ(a.z, b.z);
  EXPECT_FLOAT_EQ(a.w, b.w);
}

}  // namespace

TEST(ForceWorldRotation, HoldsWorldRotationUnderATurningParent) {
  TestEngine te;
  Object* parent = Object::Create("Parent");
  Object* child = Object::Create("Child");
  child->SetParent(parent);
  auto* force = child->Add<vantrel::ForceWorldRotation>();
  force->rotation = Quat::Euler(0, 0, 30);

  for (float angle : {90.0f, 135.0f, -45.0f}) {
    // With the parent at 90 degrees the child's local angle has to become -60 for its world angle
    // to stay at 30.
    parent->SetLocalRotation(Quat::Euler(0, 0, angle));
    te.Frame();
    EXPECT_NEAR(child->ZAngle(), 30.0f, 1e-3f) << "parent at " << angle;
  }
}

TEST(ForceWorldRotation, LeavesAMatchingRotationUntouchedButRewritesTheNegatedOne) {
  TestEngine te;
  Object* o = Object::Create("Held");
  auto* force = o->Add<vantrel::ForceWorldRotation>();
  force->rotation = Quat::Euler(10, 20, 30);

  o->SetRotation(force->rotation);
  uint32_t stamp = o->TransformStamp();
  te.Frames(3);
  EXPECT_EQ(o->TransformStamp(), stamp) << "a matching rotation must not be written";

  // Same rotation, opposite sign: the dot product is -1, so it is written over.
  Quat q = force->rotation;
  o->SetRotation({-q.x, -q.y, -q.z, -q.w});
  stamp = o->TransformStamp();
  te.Frame();
  EXPECT_NE(o->TransformStamp(), stamp);
  ExpectQuatEq(o->Rotation(), q);
}
