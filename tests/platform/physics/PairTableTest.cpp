// The table of touching pairs: adds, lookups and erasures against a
// reference map, through growth and long probe runs that erasures shift.

#include "platform/physics/PairTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

using platform::PairTable;

TEST(PairTable, AgreesWithAReferenceMapThroughAddsErasesAndGrowth) {
  std::mt19937_64 rng(7);
  PairTable<int> table;
  std::unordered_map<uint64_t, int> ref;
  // A small key space makes keys come back after their erasure, and a full
  // table's probe runs long, so entries shift past the table's end too.
  for (uint64_t space : {40u, 3000u}) {
    for (int step = 0; step < 60000; ++step) {
      const uint64_t key = rng() % space + 1;
      switch (rng() % 3) {
        case 0:
          table.At(key) += 1;
          ref[key] += 1;
          break;
        case 1:
          table.Erase(key);
          ref.erase(key);
          break;
        default: {
          const int* v = table.Find(key);
          auto it = ref.find(key);
          ASSERT_EQ(v != nullptr, it != ref.end()) << space << " " << step;
          if (v) {
            ASSERT_EQ(*v, it->second);
          }
        }
      }
      ASSERT_EQ(table.Size(), ref.size());
    }
    for (const auto& [key, value] : ref) {
      ASSERT_NE(table.Find(key), nullptr) << key;
      EXPECT_EQ(*table.Find(key), value);
    }
    for (const auto& [key, value] : ref) table.Erase(key);
    EXPECT_EQ(table.Size(), 0u);
    for (uint64_t key = 1; key <= space; ++key) ASSERT_EQ(table.Find(key), nullptr) << key;
    ref.clear();
  }
}
