// The per-pass memo of the physics world: what it remembers through growth,
// replacement and a new pass.

#include "platform/physics/PassMemo.h"

#include <gtest/gtest.h>

#include <vector>

using platform::Object;
using platform::PassMemo;

TEST(PassMemo, RemembersThroughGrowthAndForgetsEverythingOnANewPass) {
  std::vector<char> arena(4096);  // stand-in addresses, never dereferenced
  auto key = [&](size_t i) { return reinterpret_cast<const Object*>(arena.data() + i); };
  PassMemo<int> memo;
  EXPECT_EQ(memo.Find(key(0)), nullptr);
  for (int pass = 0; pass < 3; ++pass) {
    const size_t n = pass == 1 ? 1000 : 70;  // past the first table, then fewer
    for (size_t i = 0; i < n; ++i) memo.Put(key(i), static_cast<int>(i) + pass);
    memo.Put(key(5), -1);  // replaced, not added twice
    for (size_t i = 0; i < n; ++i) {
      const int* v = memo.Find(key(i));
      ASSERT_NE(v, nullptr) << pass << " " << i;
      EXPECT_EQ(*v, i == 5 ? -1 : static_cast<int>(i) + pass);
    }
    EXPECT_EQ(memo.Find(key(n + 1)), nullptr);
    memo.Clear();
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(memo.Find(key(i)), nullptr) << pass << " " << i;
  }
}
