/*
 * Checks how bodies join into trees, which root absorbs which, and that the root's counters agree
 * with the links. Contacts are made by calling HandleStickyCollision directly, mostly on both
 * bodies, so attachment is tested without waiting for the physics to bring them together. A tree
 * is described three times over, by Sticky links, by object parents and by counters on the root,
 * and CheckTree compares the first two while counting for the third. The remaining tests cover
 * spin, slowing down and the loss of a node.
 */
#include "game/gameplay/Sticky.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "TestEngine.h"
#include "game/gameplay/Player.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/physics/PhysicsBody.h"

using platform::Vec2;
using platform::Vec3;
using testing_support::TestEngine;
using zarnock::Sticky;

namespace {

// Sets the velocity after creation, since the speed of a tree's root helps decide which tree
// absorbs the other.
Sticky* Make(const char* path, Vec2 velocity = {}, float x = 0) {
  auto* o = platform::Object::CreateFrom(*platform::Resources::Require<platform::Template>(path), Vec3(x, 0, 0),
                                          platform::Quat::Identity());
  auto* s = o->Find<Sticky>();
  s->Body()->SetVelocity(velocity);
  return s;
}

std::vector<Sticky*> Children(const Sticky* s) { return s->DirectChildren(); }

struct Counter {
  int fired = 0;
  void Hit() { ++fired; }
};

/// Checks the tree under `root` against its links and the hierarchy, and
/// returns (nodes besides the root, TNT nodes besides the root).
std::pair<int, int> CheckTree(const Sticky* root, const Sticky* node) {
  std::pair<int, int> counts{0, 0};
  EXPECT_EQ(node->Root(), root);
  for (const Sticky* child : Children(node)) {
    EXPECT_EQ(child->Parent(), node);
    EXPECT_EQ(child->GetObject()->Parent(), node->GetObject()) << "carried by its parent";
    EXPECT_EQ(child->torque, 0) << "a non-root has no spin";
    auto sub = CheckTree(root, child);
    // The result leaves out the node itself, so the caller adds 1 for each child. For a ship
    // holding k, which holds l and r, with m on r: r gives 1, k gives 1 + 2 = 3 and the ship 4.
    counts.first += 1 + sub.first;
    counts.second += (child->IsTNT() ? 1 : 0) + sub.second;
  }
  return counts;
}

}  // namespace

TEST(StickyTest, ShipTouchingAFreeTreeReRootsItAtTheTouchedNode) {
  Counter shipEvents, oldRootEvents;  // outlive the engine, whose teardown still fires
  TestEngine t({.content = "gameplay"});
  Sticky* x = Make("Bodies/Ship");
  Sticky* r = Make("Bodies/Trash", {0.3f, 0});
  Sticky* k = Make("Bodies/Trash");
  Sticky* l = Make("Bodies/TNT");
  Sticky* m = Make("Bodies/Trash");
  r->torque = 0.7f;
  r->Absorb(*k);
  r->Absorb(*m);
  k->Absorb(*l);
  ASSERT_EQ(Children(r), (std::vector<Sticky*>{k, m}));
  ASSERT_EQ(r->NumDescendents(), 3);
  ASSERT_EQ(r->NumTNTs(), 1);

  x->onChildrenChanged.Subscribe(platform::Callback::Of<&Counter::Hit>(&shipEvents));
  r->onChildrenChanged.Subscribe(platform::Callback::Of<&Counter::Hit>(&oldRootEvents));
  // The free side hears the contact first and must leave the ship alone; the ship's own call then
  // does the absorbing.
  k->HandleStickyCollision(*x, {1, 1, 0});
  EXPECT_EQ(x->NumDescendents(), 0) << "the ship's tree is never absorbed";
  x->HandleStickyCollision(*k, {1, 1, 0});

  EXPECT_EQ(Children(x), (std::vector<Sticky*>{k}));
  // k was touched, so it becomes the top of the absorbed tree. Its link to the old root r is
  // reversed and r is added after l, while m stays on r.
  EXPECT_EQ(Children(k), (std::vector<Sticky*>{l, r}));
  EXPECT_EQ(Children(r), (std::vector<Sticky*>{m}));
  EXPECT_TRUE(Children(l).empty());
  EXPECT_EQ(x->NumDescendents(), 4);
  EXPECT_EQ(x->NumTNTs(), 1);
  EXPECT_EQ(shipEvents.fired, 1) << "one event for the whole absorption";
  // Counters belong to roots only. r held 3 bodies and 1 TNT as a root and must drop to zero, or
  // those would be counted both there and on the ship.
  EXPECT_EQ(r->NumDescendents(), 0);
  EXPECT_EQ(r->NumTNTs(), 0);
  EXPECT_EQ(oldRootEvents.fired, 0) << "the absorbed tree's old root is just a node now";
  EXPECT_EQ(r->torque, 0);
  EXPECT_TRUE(r->Body()->IsCarried());
  EXPECT_EQ(CheckTree(x, x), std::make_pair(4, 1));
  for (Sticky* s : {k, l, r, m}) EXPECT_TRUE(s->IsConnectedToPlayer());

  r->HandleStickyCollision(*l, {0, 0, 0});
  EXPECT_EQ(x->NumDescendents(), 4) << "two nodes of one tree touching do nothing";
}

TEST(StickyTest, AttachDecisionBetweenFreeTrees) {
  struct Case {
    Vec2 va, vb;
    bool aAbsorbsB;
  };
  // a is made first, so it has the smaller id.
  const Case cases[] = {
      {{1, 0}, {0.5f, 0}, true},
      {{0.5f, 0}, {1, 0}, false},
      {{0, -0.6f}, {0.6f, 0}, true},  // equal speeds: the smaller id absorbs
      {{0, 0}, {0, 0}, true},
  };
  // The faster root absorbs, and only the size of the velocity matters: (0, -0.6) and (0.6, 0)
  // tie, so the id decides. b's side runs first each time, which shows that the result does not
  // depend on who hears the contact first. The second call then finds both in one tree and does
  // nothing.
  for (const Case& c : cases) {
    TestEngine t({.content = "gameplay"});
    Sticky* a = Make("Bodies/Trash", c.va);
    Sticky* b = Make("Bodies/Trash", c.vb);
    a->torque = 0.3f;
    b->torque = -0.4f;
    // Both sides hear the contact; whichever runs first decides.
    b->HandleStickyCollision(*a, {});
    a->HandleStickyCollision(*b, {});
    Sticky* absorber = c.aAbsorbsB ? a : b;
    Sticky* absorbed = c.aAbsorbsB ? b : a;
    Vec2 absorberVelocity = c.aAbsorbsB ? c.va : c.vb;
    EXPECT_EQ(absorbed->Root(), absorber);
    EXPECT_EQ(absorber->NumDescendents(), 1);
    EXPECT_TRUE(absorbed->Body()->IsCarried()) << "it rides on the absorber, with no motion of its own";
    EXPECT_EQ(absorbed->torque, 0);
    EXPECT_EQ(absorber->Body()->Velocity(), absorberVelocity) << "the absorber keeps its motion";
    EXPECT_NE(absorber->torque, 0);
  }
}

TEST(StickyTest, CountersMatchTheTreesAfterRandomAbsorptions) {
  TestEngine t({.content = "gameplay"});
  // A fixed seed repeats the same contacts on each run, so a failure reported after a given
  // contact can be reproduced.
  std::mt19937 rng(20240611);
  std::vector<Sticky*> bodies{Make("Bodies/Ship")};
  for (int i = 0; i < 40; ++i) {
    Vec2 v{std::uniform_real_distribution<float>(-1, 1)(rng), std::uniform_real_distribution<float>(-1, 1)(rng)};
    // Every fourth body is TNT, ten out of forty, so the TNT counter is exercised along with the
    // total.
    bodies.push_back(Make(i % 4 == 0 ? "Bodies/TNT" : "Bodies/Trash", v));
  }
  std::uniform_int_distribution<size_t> pick(0, bodies.size() - 1);
  for (int contact = 0; contact < 200; ++contact) {
    Sticky* a = bodies[pick(rng)];
    Sticky* b = bodies[pick(rng)];
    if (a == b) continue;
    b->HandleStickyCollision(*a, {});
    a->HandleStickyCollision(*b, {});
    for (const Sticky* s : bodies) {
      // Only roots carry counters, and walking from each root reaches its whole tree, so no body
      // is left out.
      if (s->Root() != s) continue;
      auto counts = CheckTree(s, s);
      ASSERT_EQ(s->NumDescendents(), counts.first) << "after contact " << contact;
      ASSERT_EQ(s->NumTNTs(), counts.second) << "after contact " << contact;
    }
  }
  EXPECT_EQ(bodies[0]->Root(), bodies[0]) << "the ship stays the root of its tree";
}

TEST(StickyTest, FreeBodiesMovingRightSlowDownOthersDoNot) {
  TestEngine t({.content = "gameplay"});
  Sticky* ship = Make("Bodies/Ship");
  Sticky* attached = Make("Bodies/Trash");
  Sticky* right = Make("Bodies/Trash", {0.025f, 0.5f});
  Sticky* left = Make("Bodies/Trash", {-0.5f, 0});
  ship->HandleStickyCollision(*attached, {});
  Vec2 shipVelocity = ship->Body()->Velocity();
  // Only `right` is both free and moving right. The ship, the body attached to it and the one
  // moving left must pass through unchanged.
  for (Sticky* s : {ship, attached, right, left}) s->UpdatePostDisconnectionVelocity();
  // Each call takes 0.01 off the horizontal speed: 0.025, 0.015, 0.005, then -0.005. It is not
  // clamped at zero, so the last step leaves a slight drift to the left, and from there further
  // calls change nothing.
  EXPECT_FLOAT_EQ(right->Body()->Velocity().x, 0.015f);
  EXPECT_EQ(right->Body()->Velocity().y, 0.5f);
  right->UpdatePostDisconnectionVelocity();
  right->UpdatePostDisconnectionVelocity();
  EXPECT_LT(right->Body()->Velocity().x, 0);
  float stopped = right->Body()->Velocity().x;
  right->UpdatePostDisconnectionVelocity();
  EXPECT_EQ(right->Body()->Velocity().x, stopped) << "no longer moving right";
  EXPECT_EQ(left->Body()->Velocity(), Vec2(-0.5f, 0));
  EXPECT_EQ(ship->Body()->Velocity(), shipVelocity);
}

TEST(StickyTest, EachPhysicsStepAddsTheSpin) {
  TestEngine t({.content = "gameplay", .fps = 50});
  Sticky* s = Make("Bodies/Trash");
  s->torque = 1.5f;
  double before = t.engine().GetClock().fixedTime;
  t.Frames(10);
  // Counts the physics steps that really ran instead of assuming one per frame. The spin is in
  // degrees per step, so ten steps at 1.5 turn the body by 15 degrees.
  double steps = (t.engine().GetClock().fixedTime - before) / platform::Time::FixedStep();
  EXPECT_NEAR(s->Body()->AngleDegrees(), 1.5 * steps, 1e-3);
  // Without this, a run with no steps at all would pass the angle check as 0 against 0.
  EXPECT_GT(steps, 5);
}

TEST(StickyTest, ANodeDestroyedWhileAttachedLeavesTheCounters) {
  Counter events;  // outlives the engine, whose teardown still fires
  TestEngine t({.content = "gameplay"});
  Sticky* ship = Make("Bodies/Ship");
  Sticky* a = Make("Bodies/Trash");
  Sticky* b = Make("Bodies/TNT");
  Sticky* c = Make("Bodies/Trash");
  a->Absorb(*b);
  b->Absorb(*c);
  ship->HandleStickyCollision(*a, {});
  ASSERT_EQ(ship->NumDescendents(), 3);
  ship->onChildrenChanged.Subscribe(platform::Callback::Of<&Counter::Hit>(&events));
  platform::Object::Destroy(b->GetObject());
  // The destruction only takes effect as the engine runs, so the counters are read after a frame.
  t.Frame();
  // Losing b also takes c off the ship, as c hung on b: 3 - 2 = 1, with one event for both.
  EXPECT_EQ(ship->NumDescendents(), 1);
  EXPECT_EQ(ship->NumTNTs(), 0);
  EXPECT_TRUE(Children(a).empty());
  EXPECT_EQ(events.fired, 1);
}
