/*
 * Checks the list that collects a frame's drawings and the global registry of the objects that
 * submit them. A list is filled, sorted and then read: commands carry their sort keys, while
 * points and texts sit in storage the commands refer to. Clearing keeps that storage for the next
 * frame. The registry outlives each test, so its tests compare counts with an earlier value and
 * take their own probes out again.
 */
#include "platform/render/DrawList.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string_view>
#include <vector>

using platform::DrawCommand;
using platform::DrawList;
using platform::DrawRegistry;
using platform::DrawSpace;
using platform::Vec2;

namespace {

TEST(DrawList, SortsWorldBeforeScreenThenByOrderKeepingSubmissionOrder) {
  DrawList list;
  const Vec2 tri[] = {{0, 0}, {1, 0}, {0, 1}};
  list.Polygon(tri, {}, 5, DrawSpace::Screen);            // 0
  list.Circle({0, 0}, 1, {}, 5);                          // 1
  list.Polygon(tri, {}, -3);                              // 2
  list.RoundedRect({0, 0, 1, 1}, 0, {}, -50);             // 3 (screen)
  list.Text("a", {0, 0}, 1, {}, platform::TextAlign::Left, 5);  // 4
  list.Circle({0, 0}, 1, {}, -3);                         // 5
  list.Sort();
  std::vector<uint32_t> seq;
  // The sequence is the submission index, which settles ties: circle 1 and text 4 share order 5
  // and stay in that order.
  for (const DrawCommand& c : list.Commands()) seq.push_back(c.sequence);
  EXPECT_EQ(seq, (std::vector<uint32_t>{2, 5, 1, 4, 3, 0}));
  // Points and texts stay addressable after sorting.
  const DrawCommand& poly = list.Commands()[0];
  EXPECT_EQ(poly.count, 3u);
  // Sorting moves only the commands; first still indexes the unsorted point array.
  EXPECT_EQ(list.Points()[poly.first + 1], (Vec2{1, 0}));
  EXPECT_EQ(list.TextOf(list.Commands()[3]), "a");
}

TEST(DrawList, AWarmListKeepsItsBuffersAndTexts) {
  DrawList list;
  const Vec2 tri[] = {{0, 0}, {1, 0}, {0, 1}};
  auto frame = [&] {
    list.Clear();
    // Submitted first but with the highest order, so after sorting this text is command 2 and "0"
    // is command 0.
    list.Text("MULTIPLIER and a text longer than any short-string buffer", {0, 0}, 1, {}, platform::TextAlign::Left, 2);
    list.Polygon(tri, {}, 1);
    list.Text("0", {0, 0}, 1, {}, platform::TextAlign::Left, 0);
    list.Sort();
  };
  frame();
  const void* commands = list.Commands().data();
  const void* points = list.Points().data();
  // This view points into the list's own storage, so comparing its address later shows whether the
  // text was stored anew.
  const std::string_view longText = list.TextOf(list.Commands()[2]);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(list.Commands().data(), commands);
  EXPECT_EQ(list.Points().data(), points);
  EXPECT_EQ(list.TextOf(list.Commands()[0]), "0");
  EXPECT_EQ(list.TextOf(list.Commands()[2]), "MULTIPLIER and a text longer than any short-string buffer");
  EXPECT_EQ(list.TextOf(list.Commands()[2]).data(), longText.data());  // the same buffer, not a new string
}

// One case each: fewer than three points, no radius, no line thickness, no width, no characters.
// None may leave a command behind.
TEST(DrawList, DropsDrawingsThatCannotShow) {
  DrawList list;
  const Vec2 two[] = {{0, 0}, {1, 0}};
  list.Polygon(two, {}, 0);
  list.Circle({0, 0}, 0, {}, 0);
  list.CircleOutline({0, 0}, 1, {}, 0, 0);
  list.RoundedRect({0, 0, 0, 5}, 1, {}, 0);
  list.Text("", {0, 0}, 1, {}, platform::TextAlign::Left, 0);
  EXPECT_TRUE(list.Commands().empty());
  list.RoundedRect({0, 0, 4, 2}, 9, {}, 0);
  ASSERT_EQ(list.Commands().size(), 1u);
  EXPECT_EQ(list.Commands()[0].radius, 1);  // corner radius limited to half the short side
}

// Writes its id to a shared log when drawn, so the log shows the registry's order. The log must
// outlive every draw.
struct Probe : platform::Drawable {
  int id;
  std::vector<int>* log;
  Probe(int i, std::vector<int>* l) : id(i), log(l) {}
  void Draw(DrawList&) override { log->push_back(id); }
};

TEST(DrawRegistry, KeepsRegistrationOrderThroughRemovals) {
  std::vector<int> drawn;
  auto run = [&] {
    drawn.clear();
    DrawList list;
    for (platform::Drawable* d : DrawRegistry::All()) d->Draw(list);
    return drawn;
  };
  size_t before = DrawRegistry::Count();
  Probe a(1, &drawn), b(2, &drawn), c(3, &drawn);
  DrawRegistry::Add(&a);
  DrawRegistry::Add(&b);
  DrawRegistry::Add(&c);
  // Adding a registered drawable again neither doubles it nor moves it, whereas adding it after a
  // removal puts it last.
  DrawRegistry::Add(&b);  // already there
  EXPECT_EQ(run(), (std::vector<int>{1, 2, 3}));
  DrawRegistry::Remove(&b);
  DrawRegistry::Remove(&b);  // not there any more
  EXPECT_EQ(run(), (std::vector<int>{1, 3}));
  DrawRegistry::Add(&b);
  EXPECT_EQ(run(), (std::vector<int>{1, 3, 2}));
  {
    // Probe does not unregister itself, so the Drawable base has to do it on destruction;
    // otherwise the next run would call through a dangling pointer.
    Probe d(4, &drawn);
    DrawRegistry::Add(&d);
  }  // destroyed while registered
  EXPECT_EQ(run(), (std::vector<int>{1, 3, 2}));
  DrawRegistry::Remove(&a);
  DrawRegistry::Remove(&b);
  DrawRegistry::Remove(&c);
  EXPECT_EQ(DrawRegistry::Count(), before);
}

// A run that never draws (headless) still closes the holes of removed
// drawables: the list stays within twice what is registered, in order.
TEST(DrawRegistry, ComingAndGoingWithoutDrawingKeepsTheListSmall) {
  std::vector<int> drawn;
  Probe kept(7, &drawn);
  DrawRegistry::Add(&kept);
  const size_t before = DrawRegistry::Count();
  for (int i = 0; i < 100000; ++i) {
    Probe passing(i, &drawn);
    DrawRegistry::Add(&passing);
  }
  EXPECT_EQ(DrawRegistry::Count(), before);
  // Nothing walks the list during the loop, so removal or adding must close the holes, or capacity
  // would grow towards 100000.
  EXPECT_LE(DrawRegistry::Capacity(), 2 * before + 2 * DrawRegistry::MIN_HOLES_TO_CLOSE);
  DrawList list;
  for (platform::Drawable* d : DrawRegistry::All()) d->Draw(list);
  // The passing probe with i == 7 shares this id but was gone before any drawing, so the single 7
  // comes from kept.
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 7), 1);
  DrawRegistry::Remove(&kept);
}

}  // namespace
