// Layer names from the physics settings.

#include "platform/core/Layers.h"

#include <gtest/gtest.h>

#include "TestEngine.h"

using namespace platform;
using testing_support::TestEngine;

TEST(Layers, NamesAreLookedUpByIndexAndBadEntriesAreReported) {
  {
    // The inner block ends this engine before the next one starts, so the later lookups read the
    // second content's layers.
    TestEngine t({.content = "core"});
    EXPECT_EQ(Layers::NumberOf("Things"), 1);
    EXPECT_EQ(Layers::NameOf(1), "Things");
    EXPECT_EQ(Layers::NumberOf("Nowhere"), -1);
    EXPECT_EQ(Layers::NumberOf(""), -1);
    EXPECT_EQ(Layers::NameOf(5), "");
  }
  TestEngine t({.content = "core-badlayers"});
  EXPECT_EQ(Layers::NumberOf("Things"), 2);  // a bad entry keeps its slot
  // The path counts from zero. Had entry 1 been dropped instead of kept, Things would have moved
  // down to 1.
  EXPECT_EQ(t.log().Count(LogLevel::Error, "PhysicsSettings.json: /layers/1: expected a layer name"), 1);
}
