/*
 * Checks the life of the single AsyncHelper host: made on first use, shared afterwards, not remade
 * in the same engine run once destroyed, and protected from copies placed in scenes.
 */
#include "vantrel/AsyncHelper.h"

#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/core/SceneLoader.h"
#include "tests/support/TestEngine.h"

using platform::Object;
using testing_support::TestEngine;
using vantrel::AsyncHelper;

TEST(AsyncHelper, FirstUseCreatesOnePersistentVisibleHost) {
  TestEngine te;
  EXPECT_EQ(te.engine().FindObject("AsyncHelper"), nullptr);
  AsyncHelper* host = AsyncHelper::I();
  ASSERT_NE(host, nullptr);
  // Counted after the first call, so an unchanged count shows that the second call to I() created
  // nothing.
  size_t objects = te.engine().ObjectCount();
  EXPECT_EQ(AsyncHelper::I(), host);
  EXPECT_EQ(te.engine().ObjectCount(), objects);
  Object* o = host->GetObject();
  EXPECT_EQ(o->Name(), "AsyncHelper");
  EXPECT_TRUE(o->Persistent());
  EXPECT_FALSE(o->Hidden());
  EXPECT_EQ(host->ExecutionOrder(), -10000);
}

TEST(AsyncHelper, GoneHostIsNotRecreatedUntilTheNextStart) {
  {
    // The inner scope shuts the first engine down before the next one starts, and that start is
    // what allows a new host.
    TestEngine te;
    Object::Destroy(AsyncHelper::I()->GetObject());
    te.Frame();
    EXPECT_EQ(AsyncHelper::I(), nullptr);
    EXPECT_EQ(te.engine().FindObject("AsyncHelper"), nullptr);
  }
  TestEngine next;
  EXPECT_NE(AsyncHelper::I(), nullptr);
}

TEST(AsyncHelper, PlacedDuplicateRemovesItselfSilently) {
  TestEngine te({.content = "vantrel"});
  // The host must exist before the scene loads, so that the placed component is the duplicate and
  // removes itself.
  AsyncHelper* host = AsyncHelper::I();
  platform::SceneLoader::Load("Duplicates");
  te.Frames(2);
  EXPECT_EQ(AsyncHelper::I(), host);
  EXPECT_EQ(te.engine().FindObject("Placed AsyncHelper"), nullptr);
  EXPECT_EQ(te.engine().FindAll<AsyncHelper>().size(), 1u);
  EXPECT_EQ(te.log().CountContaining(platform::LogLevel::Warning, "AsyncHelper"), 0);
}
