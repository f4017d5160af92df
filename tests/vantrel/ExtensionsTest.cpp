/*
 * Checks the collection, name and object helpers of Extensions. The random ones are compared with
 * a reference run from the same seed, in their results and in how far they advance the generator,
 * since one draw more or less would shift every later random number. Only the child destruction
 * test needs an engine.
 */
#include "vantrel/Extensions.h"

#include <gtest/gtest.h>

#include <array>
#include <list>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "tests/support/TestEngine.h"

using platform::Random;
using vantrel::Extensions;

namespace {

// The documented shuffle, drawing from the shared generator itself.
std::vector<int> ReferenceShuffle(std::vector<int> v) {
  // Swaps from the end down to index 1, drawing from 0 to i inclusive, as the upper bound is
  // exclusive. Five elements take four draws; none or one take no draw.
  for (int i = static_cast<int>(v.size()) - 1; i >= 1; --i) std::swap(v[static_cast<size_t>(i)], v[static_cast<size_t>(Random::Between(0, i + 1))]);
  return v;
}

std::vector<int> Iota(int n) {
  std::vector<int> v;
  // Multiples of ten, so that an element can't be mistaken for its index.
  for (int i = 0; i < n; ++i) v.push_back(i * 10);
  return v;
}

}  // namespace

// Each operation must make exactly the documented draws, in order: the
// generator's next output after it must match the reference's.
TEST(Extensions, ShufflesAndPicksMakeTheDocumentedDraws) {
  for (int count : {0, 1, 2, 5, 9}) {
    for (uint64_t seed : {1u, 7u, 12345u}) {
      const std::vector<int> input = Iota(count);
      Random::Seed(seed);
      const std::vector<int> expected = ReferenceShuffle(input);
      // One further output shows where the generator stands; it matches only if the tested call
      // made the same draws.
      const uint32_t nextExpected = Random::Next();

      Random::Seed(seed);
      EXPECT_EQ(Extensions::Shuffle_(input), expected) << count;
      EXPECT_EQ(Random::Next(), nextExpected) << "Shuffle_ of " << count;

      Random::Seed(seed);
      // A list has no indexing, but it must give the same order from the same draws.
      std::list<int> sequence(input.begin(), input.end());
      EXPECT_EQ(Extensions::Shuffle_(sequence), expected);
      EXPECT_EQ(Random::Next(), nextExpected);

      // The count is clamped to the input: of five elements, -1 and 0 pick none, 3 picks the first
      // three of the shuffled order and 20 picks all five. The draws are those of a full shuffle
      // whatever the count.
      for (int n : {-1, 0, 3, 20}) {
        Random::Seed(seed);
        auto picked = Extensions::PickRandom(input, n);
        std::vector<int> prefix(expected.begin(), expected.begin() + std::clamp(n, 0, count));
        EXPECT_EQ(picked, prefix) << count << " pick " << n;
        EXPECT_EQ(Random::Next(), nextExpected);
      }

      std::vector<int> inPlace = input;
      Random::Seed(seed);
      // Comparing addresses shows that the argument itself comes back, not a copy.
      EXPECT_EQ(&Extensions::ShuffleInPlace(inPlace), &inPlace);
      EXPECT_EQ(inPlace, expected);
    }
  }
}

// One index from 0 to 2 decides the pick, for arrays and lists alike. An empty input has nothing
// to return and throws.
TEST(Extensions, SinglePickMakesOneDraw) {
  const std::array<std::string, 3> items{"a", "b", "c"};
  Random::Seed(3);
  const int i = Random::Between(0, 3);
  const uint32_t next = Random::Next();
  Random::Seed(3);
  EXPECT_EQ(Extensions::PickRandom(items), items[static_cast<size_t>(i)]);
  EXPECT_EQ(Random::Next(), next);
  Random::Seed(3);
  EXPECT_EQ(Extensions::PickRandom(std::list<std::string>(items.begin(), items.end())), items[static_cast<size_t>(i)]);
  EXPECT_THROW(Extensions::PickRandom(std::vector<int>{}), vantrel::InvalidOperationError);
}

TEST(Extensions, ShuffleLeavesItsArgumentAlone) {
  const std::vector<int> input = Iota(8);
  std::vector<int> arg = input;
  Extensions::Shuffle_(arg);
  EXPECT_EQ(arg, input);
}

TEST(Extensions, IndexOfFindsTheFirstEqualElement) {
  const std::vector<std::string> v{"a", "b", "a"};
  EXPECT_EQ(Extensions::IndexOf(v, std::string("a")), 0);
  EXPECT_EQ(Extensions::IndexOf(v, std::string("b")), 1);
  EXPECT_EQ(Extensions::IndexOf(v, std::string("z")), -1);
}

// Only one suffix at the very end goes, and only with this exact case; a space before it stays.
TEST(Extensions, StandardNameRemovesOneCloneSuffix) {
  const std::pair<const char*, const char*> cases[] = {
      {"Turret(Clone)", "Turret"}, {"Boom(Clone)(Clone)", "Boom(Clone)"}, {"Boom (Clone)", "Boom "},
      {"Plain", "Plain"},          {"", ""},                              {"(Clone)", ""},
      {"(clone)", "(clone)"}};
  for (auto [in, out] : cases) EXPECT_EQ(Extensions::StandardName(in), out) << in;
}

TEST(Extensions, DestroyChildrenTakesEveryChild) {
  testing_support::TestEngine te;
  platform::Object* parent = platform::Object::Create("Parent");
  for (const char* name : {"a", "b", "c"}) platform::Object::Create(name)->SetParent(parent);
  // The object overload is tried on a copy of the parent, whose name must come back as the plain
  // one.
  EXPECT_EQ(Extensions::StandardName(*platform::Object::CreateFrom(*parent)), "Parent");
  Extensions::DestroyChildren(*parent);
  EXPECT_EQ(parent->ChildCount(), 3u);  // requests, carried out at the destruction point
  te.Frame();
  EXPECT_EQ(parent->ChildCount(), 0u);
  EXPECT_NE(te.engine().FindObject("Parent"), nullptr);
}
