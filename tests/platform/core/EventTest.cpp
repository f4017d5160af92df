// Events: member-callback identity and firing on a snapshot.

#include "platform/core/Event.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {
// Two methods with the same signature, so a callback must tell them apart by the method itself as
// well as by the object.
struct Listener {
  int hits = 0;
  Event* event = nullptr;
  void Hit() { ++hits; }
  void HitAndLeave() {
    ++hits;
    // Builds a new callback equal to the subscribed one; event must be set before this runs.
    event->Unsubscribe(Callback::Of<&Listener::HitAndLeave>(this));
  }
};
}  // namespace

TEST(Events, MemberCallbacksCreatedSeparatelyAreEqual) {
  Listener a, b;
  Event e;
  // Identity is object plus method: the same method on b and another method on a both have to
  // miss.
  e.Subscribe(Callback::Of<&Listener::Hit>(&a));
  EXPECT_TRUE(e.Contains(Callback::Of<&Listener::Hit>(&a)));
  EXPECT_FALSE(e.Contains(Callback::Of<&Listener::Hit>(&b)));
  EXPECT_FALSE(e.Contains(Callback::Of<&Listener::HitAndLeave>(&a)));
  e.Unsubscribe(Callback::Of<&Listener::Hit>(&a));
  EXPECT_EQ(e.Count(), 0u);
  e.Fire();  // nothing subscribed: nothing happens
  EXPECT_EQ(a.hits, 0);
}

TEST(Events, SubscribersRunInOrderOnASnapshot) {
  Listener a, b;
  Event e;
  a.event = &e;
  std::vector<int> order;
  e.Subscribe(Callback::Lambda([&] { order.push_back(1); }));
  e.Subscribe(Callback::Of<&Listener::HitAndLeave>(&a));
  e.Subscribe(Callback::Lambda([&] {
    order.push_back(3);
    e.Subscribe(Callback::Of<&Listener::Hit>(&b));  // takes effect at the next fire
  }));
  e.Fire();
  // The 3 is still there although the subscriber before it left during the fire, so a removal does
  // not make the walk skip anyone.
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  EXPECT_EQ(a.hits, 1);
  EXPECT_EQ(b.hits, 0);
  // This fire subscribes b once more, but outside its own snapshot, so b is hit just once.
  e.Fire();
  EXPECT_EQ(a.hits, 1);  // it left during the first fire
  EXPECT_EQ(b.hits, 1);
}
