#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "TestEngine.h"
#include "platform/core/Layers.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/physics/CollisionBox.h"
#include "platform/physics/CollisionCircle.h"
#include "platform/physics/PhysicsQuery.h"
#include "platform/physics/CollisionPolygon.h"
#include "platform/physics/PhysicsBody.h"

using namespace platform;
using testing_support::TestEngine;

namespace {

// Records what its object is told, and optionally reacts.
class Recorder : public Component {
 public:
  std::vector<Contact> contacts;
  std::vector<TriggerContact> triggers;
  // Runs inside the hook, while the step's contacts are still being told, so a handler may change
  // the very bodies involved. Left empty, the component only records.
  std::function<void(const Contact&)> onContact;

 protected:
  void OnContactBegin(const Contact& c) override {
    // Stored before the handler runs, so the contact is counted even if the handler destroys or
    // re-parents the other object.
    contacts.push_back(c);
    if (onContact) onContact(c);
  }
  void OnTriggerBegin(const TriggerContact& t) override { triggers.push_back(t); }
};

struct Body {
  Object* object;
  PhysicsBody* rb;
  Collider* collider;
  Recorder* rec;
};

Body MakeCircle(const char* name, Vec2 at, float radius = 0.5f, Object* parent = nullptr, bool body = true) {
  Object* o = Object::Create(name);
  if (parent) o->SetParent(parent);
  o->SetPosition({at.x, at.y, 0});
  PhysicsBody* rb = body ? o->Add<PhysicsBody>() : nullptr;
  auto* c = o->Add<CollisionCircle>();
  c->radius = radius;
  return {o, rb, c, o->Add<Recorder>()};
}

class PhysicsWorldTest : public ::testing::Test {
 protected:
  TestEngine t{{.content = "physics"}};
  // Frames of one fixed step each.
  void Steps(int n) {
    // Steps(50) is therefore one second: a velocity of 2 covers 2 units.
    for (int i = 0; i < n; ++i) t.engine().RunFrame(0.02);
  }
};

TEST_F(PhysicsWorldTest, ContactBeginsOncePerPairWithPointsAlsoWhenCreatedOverlapping) {
  Body a = MakeCircle("a", {0, 0});
  Body b = MakeCircle("b", {0.9f, 0});  // overlapping from the start
  Body c = MakeCircle("c", {10, 0});
  Body d = MakeCircle("d", {12, 0});
  // The surfaces are 1 apart and close at 4 units a second, so c and d meet after 0.25 s, halfway
  // at x = 11.
  c.rb->SetVelocity({2, 0});
  d.rb->SetVelocity({-2, 0});
  Steps(50);

  // The pair was in touch from the first step on, and still each side hears of one beginning only.
  ASSERT_EQ(a.rec->contacts.size(), 1u);
  ASSERT_EQ(b.rec->contacts.size(), 1u);
  EXPECT_EQ(a.rec->contacts[0].otherObject, b.object);
  EXPECT_EQ(a.rec->contacts[0].collider, a.collider);
  EXPECT_EQ(a.rec->contacts[0].otherCollider, b.collider);
  EXPECT_EQ(b.rec->contacts[0].otherObject, a.object);
  ASSERT_GE(a.rec->contacts[0].pointCount, 1);
  Vec2 p = a.rec->contacts[0].points[0];
  EXPECT_NEAR(p.y, 0, 0.05f);
  // The circles overlap between x = 0.4 and 0.5, so the contact point has to lie about there.
  EXPECT_GT(p.x, 0.3f);
  EXPECT_LT(p.x, 0.6f);

  ASSERT_EQ(c.rec->contacts.size(), 1u);
  ASSERT_EQ(d.rec->contacts.size(), 1u);
  EXPECT_NEAR(c.rec->contacts[0].points[0].x, 11, 0.1f);
  EXPECT_TRUE(a.rec->triggers.empty());
}

TEST_F(PhysicsWorldTest, TriggersReportBothSidesAndFollowTheCollisionMatrix) {
  struct Case {
    const char* layerA;
    const char* layerB;
    bool triggerA, triggerB;
    bool meet;
  } cases[] = {
      {"Default", "A", true, false, true},
      {"A", "A", true, true, true},  // trigger with trigger
      {"A", "B", true, false, false},
      {"B", "A", false, false, false},
      {"Ghost", "Default", true, false, false},
      {"Ghost", "Ghost", false, false, false},
  };
  std::vector<std::pair<Body, Body>> pairs;
  float x = 0;
  for (const Case& k : cases) {
    Body a = MakeCircle("a", {x, 0});
    Body b = MakeCircle("b", {x + 0.5f, 0});
    a.object->SetLayer(Layers::NumberOf(k.layerA));
    b.object->SetLayer(Layers::NumberOf(k.layerB));
    a.collider->isTrigger = k.triggerA;
    b.collider->isTrigger = k.triggerB;
    pairs.emplace_back(a, b);
    x += 10;
  }
  Steps(20);
  for (size_t i = 0; i < pairs.size(); ++i) {
    const Case& k = cases[i];
    auto& [a, b] = pairs[i];
    SCOPED_TRACE(std::string(k.layerA) + "/" + k.layerB);
    bool trigger = k.triggerA || k.triggerB;
    size_t expected = k.meet ? 1 : 0;
    EXPECT_EQ(a.rec->triggers.size(), trigger ? expected : 0);
    EXPECT_EQ(b.rec->triggers.size(), trigger ? expected : 0);
    EXPECT_EQ(a.rec->contacts.size(), trigger ? 0 : expected);
    if (trigger && k.meet) {
      EXPECT_EQ(a.rec->triggers[0].otherObject, b.object);
      EXPECT_EQ(b.rec->triggers[0].otherCollider, a.collider);
    }
  }
}

TEST_F(PhysicsWorldTest, ChangingALayerAtRunTimeRefilters) {
  Body a = MakeCircle("a", {0, 0});
  Body b = MakeCircle("b", {0.5f, 0});
  a.collider->isTrigger = true;
  a.object->SetLayer(Layers::NumberOf("Ghost"));
  Steps(10);
  EXPECT_TRUE(b.rec->triggers.empty());
  a.object->SetLayer(0);
  Steps(10);
  EXPECT_EQ(b.rec->triggers.size(), 1u);
}

TEST_F(PhysicsWorldTest, CarriedBodyMovesAndTurnsWithItsCarrierAndNeverTouchesIt) {
  Body carrier = MakeCircle("carrier", {0, 0});
  // Having a body of its own does not make the part free: under an object with a body it is
  // carried, and its shape counts as the carrier's.
  Body part = MakeCircle("part", {0.8f, 0}, 0.5f, carrier.object);  // overlaps the carrier
  Body target = MakeCircle("target", {4.6f, 0});
  target.rb->bodyType = BodyType::Static;
  carrier.rb->SetVelocity({1, 0});
  EXPECT_TRUE(part.rb->IsCarried());
  EXPECT_EQ(part.rb->Carrier(), carrier.rb);
  EXPECT_EQ(part.collider->AttachedBody(), carrier.rb);

  // One second: the carrier turns 90 degrees, step by step, as game code does.
  for (int i = 0; i < 50; ++i) {
    // 50 steps of 1.8 degrees make the 90 checked below.
    carrier.rb->SetAngleDegrees(carrier.rb->AngleDegrees() + 1.8f);
    part.rb->SetAngleDegrees(part.rb->AngleDegrees());  // carried parts re-write theirs
    t.engine().RunFrame(0.02);
  }
  EXPECT_NEAR(carrier.rb->AngleDegrees(), 90, 1e-3f);
  EXPECT_NEAR(carrier.object->Position().x, 1, 1e-3f);
  EXPECT_NEAR(part.object->Position().x, 1, 1e-3f);
  // The carrier has moved to (1,0), and the part's offset (0.8,0) turned by 90 degrees is (0,0.8),
  // which puts the part at (1,0.8).
  EXPECT_NEAR(part.object->Position().y, 0.8f, 1e-3f);
  EXPECT_NEAR(part.object->ZAngle(), 90, 1e-3f);
  // The part reports the carrier's own velocity. Turning by set angles adds nothing; counted as
  // spin, it would pull x down by about 1.26.
  EXPECT_NEAR(part.rb->Velocity().x, 1, 1e-4f);
  EXPECT_TRUE(carrier.rec->contacts.empty());
  EXPECT_TRUE(part.rec->contacts.empty());

  // Turn back and fly into the target: the part's own object hears of it.
  carrier.rb->SetAngleDegrees(0);
  carrier.rb->SetVelocity({2, 0});
  // Back at angle 0 the part's edge is at 2.3 and the target's at 4.1. The gap of 1.8 takes 0.9 s
  // of these 1.2 s, and the carrier's own circle is still short of the target by then.
  Steps(60);
  ASSERT_EQ(part.rec->contacts.size(), 1u);
  EXPECT_EQ(part.rec->contacts[0].otherObject, target.object);
  EXPECT_EQ(part.rec->contacts[0].collider, part.collider);
  ASSERT_EQ(target.rec->contacts.size(), 1u);
  EXPECT_EQ(target.rec->contacts[0].otherObject, part.object);
  EXPECT_TRUE(carrier.rec->contacts.empty());
}

TEST_F(PhysicsWorldTest, DetachingMakesAFreeBodyAtItsWorldPose) {
  Body carrier = MakeCircle("carrier", {0, 0});
  Body part = MakeCircle("part", {2, 0}, 0.5f, carrier.object);
  carrier.rb->SetAngleDegrees(90);
  carrier.rb->SetVelocity({1, 0});
  Steps(5);  // 0.1 s
  Vec3 before = part.object->Position();
  // The offset (2,0) turned by 90 degrees is (0,2), and the carrier has moved 0.1 in five steps.
  EXPECT_NEAR(before.x, 0.1f, 1e-3f);
  EXPECT_NEAR(before.y, 2, 1e-3f);

  part.object->SetParent(nullptr);
  EXPECT_FALSE(part.rb->IsCarried());
  // The pose is kept on leaving, but the carrier's velocity is not handed on: the freed body
  // starts at rest.
  EXPECT_EQ(part.rb->Velocity(), Vec2(0, 0));
  part.rb->SetVelocity({0, -3});
  EXPECT_NEAR(part.object->ZAngle(), 90, 1e-3f);
  Steps(5);
  EXPECT_NEAR(part.object->Position().x, 0.1f, 1e-3f);
  EXPECT_NEAR(part.object->Position().y, 2 - 0.3f, 1e-3f);
  EXPECT_NEAR(carrier.object->Position().x, 0.2f, 1e-3f);
  EXPECT_EQ(part.rb->Velocity(), Vec2(0, -3));
}

TEST_F(PhysicsWorldTest, ABodysMassFollowsTheDensitiesOfTheShapesItCarries) {
  // Head-on, without bounce: both leave at m1 v / (m1 + m2), so the target's
  // velocity tells its mass (the carried part sits off the line of impact).
  Body target = MakeCircle("target", {0, 0});
  Body part = MakeCircle("part", {0, 1.5f}, 0.5f, target.object);
  part.collider->density = 3;
  // The density was changed on an existing collider; Refresh rebuilds the shape with it.
  part.collider->Refresh();
  Body first = MakeCircle("first", {-3, 0});
  first.rb->SetVelocity({2, 0});
  // The gap of 2 is closed after one second, or 50 steps. The other 25 leave time for the impact
  // to settle. The part's lower edge at y = 1 clears the first circle, which reaches up to 0.5.
  Steps(75);
  EXPECT_NEAR(target.rb->Velocity().x, 2.0f / 5, 0.02f);  // 1 : (1 + 3)

  Object::Destroy(part.object);
  // After an impact without bounce the first circle stays right behind the target, where the
  // second one would hit it instead.
  Object::Destroy(first.object);
  // Destruction takes effect during a frame. Only then has the target lost the part's share of the
  // mass.
  Steps(1);
  target.rb->SetVelocity({0, 0});
  Body second = MakeCircle("second", {target.object->Position().x - 3, 0});
  second.rb->SetVelocity({2, 0});
  Steps(75);
  EXPECT_NEAR(target.rb->Velocity().x, 2.0f / 2, 0.02f);  // 1 : 1
}

TEST_F(PhysicsWorldTest, HandlersMayReparentDestroyAndCreateBodies) {
  // A sticky-like absorber: whatever it touches is carried from then on.
  Body ship = MakeCircle("ship", {0, 0});
  Body rock = MakeCircle("rock", {3, 0});
  Body bomb = MakeCircle("bomb", {2, -3});
  ship.rb->SetVelocity({2, 0});
  // The ship reaches the rock after 1 s at x = 2, right above the bomb. Sent down at the same
  // speed, it needs another second for the gap of 2, so both meetings fit into the 3 s run below.
  // In between, the handler changes the hierarchy, destroys an object and creates one, all while
  // contacts are being told.
  ship.rec->onContact = [&](const Contact& c) {
    Object* other = c.otherObject;
    if (other == bomb.object) {
      Object::Destroy(other);
      MakeCircle("shard", {0, -10});
    } else {
      other->SetParent(ship.object);
      ship.rb->SetVelocity({0, -2});  // turn towards the bomb, rock in tow
    }
  };
  Steps(150);
  ASSERT_EQ(ship.rec->contacts.size(), 2u);
  EXPECT_EQ(ship.rec->contacts[0].otherObject, rock.object);
  // Once carried, the rock shares the ship's body, so the two no longer form a pair. It also stays
  // clear of the bomb: when the ship arrives, the rock's centre is about 1.4 away and the radii
  // add up to 1.
  EXPECT_EQ(rock.rec->contacts.size(), 1u);  // no second beginning after being carried
  EXPECT_TRUE(rock.rb->IsCarried());
  EXPECT_NE(t.engine().FindObject("shard"), nullptr);
  EXPECT_EQ(t.engine().FindObject("bomb"), nullptr);
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

TEST_F(PhysicsWorldTest, ATouchingPairBeginsAgainWhenCarryingMovesItsShapeButNotWhenRebuiltInPlace) {
  Body carrier = MakeCircle("carrier", {0, 5});
  Body k = MakeCircle("k", {0, 0});
  Body l = MakeCircle("l", {0.8f, 0});
  l.collider->isTrigger = true;
  Body m = MakeCircle("m", {-0.8f, 0});
  m.rb->bodyType = BodyType::Static;
  // k now touches both neighbours: l as a trigger on its right, and the static m as a solid
  // contact on its left.
  Steps(5);
  ASSERT_EQ(k.rec->triggers.size(), 1u);
  ASSERT_EQ(k.rec->contacts.size(), 1u);

  // Absorbed while touching: a new contact of the carrier's body.
  k.object->SetParent(carrier.object);
  Steps(5);
  // The shape has moved to another body, so its old pairs are gone and each one begins again, for
  // both sides.
  EXPECT_EQ(k.rec->triggers.size(), 2u);
  EXPECT_EQ(l.rec->triggers.size(), 2u);
  ASSERT_EQ(k.rec->contacts.size(), 2u);
  EXPECT_EQ(k.rec->contacts[1].otherObject, m.object);
  EXPECT_EQ(k.rec->contacts[1].pointCount, 1);
  EXPECT_EQ(m.rec->contacts.size(), 2u);
  // Events go to the object whose collider touched, not to the one whose body carries it.
  EXPECT_TRUE(carrier.rec->contacts.empty());

  // Broken off while touching: a free body again, and a new beginning.
  k.object->SetParent(nullptr);
  Steps(5);
  EXPECT_EQ(k.rec->triggers.size(), 3u);
  EXPECT_EQ(k.rec->contacts.size(), 3u);

  // Rebuilt on the same body (a new scale, Refresh): the pairs carry on.
  k.object->SetLocalScale({1.1f, 1.1f, 1});
  // Growing by a tenth or rebuilding the shape leaves it on the same body, and a pair that goes on
  // touching must not be told twice.
  Steps(2);
  k.rb->Refresh();
  Steps(2);
  EXPECT_EQ(k.rec->triggers.size(), 3u);
  EXPECT_EQ(k.rec->contacts.size(), 3u);

  // Once apart, touching again is a new beginning.
  l.object->SetPosition({5, 0, 0});
  // The steps at the distant place are what ends the pair; moved away and back between two steps,
  // l would never have been seen apart from k.
  Steps(2);
  l.object->SetPosition({0.8f, 0, 0});
  Steps(2);
  EXPECT_EQ(k.rec->triggers.size(), 4u);
}

TEST_F(PhysicsWorldTest, ADestroyedTargetIsSkipped) {
  Body a = MakeCircle("a", {0, 0});
  Body b = MakeCircle("b", {0.5f, 0});
  Recorder* second = a.object->Add<Recorder>();
  a.rec->onContact = [&](const Contact&) { Object::Destroy(b.object); };
  Steps(3);
  EXPECT_EQ(second->contacts.size(), 1u);  // every component of the object hears
  EXPECT_EQ(t.engine().FindObject("b"), nullptr);
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

TEST_F(PhysicsWorldTest, OverlapQueriesRespectLayersAndSeeNewColliders) {
  Body a = MakeCircle("a", {0, 0});
  a.object->SetLayer(Layers::NumberOf("A"));
  Body trig = MakeCircle("trig", {5, 0});
  trig.collider->isTrigger = true;
  uint32_t maskA = PhysicsQuery::MaskOf({"A"});
  EXPECT_EQ(maskA, 1u << 1);
  // No physics step has run yet.
  EXPECT_EQ(PhysicsQuery::FirstInCircle({0.6f, 0}, 0.2f, maskA), a.collider);
  EXPECT_EQ(PhysicsQuery::FirstInCircle({0.6f, 0}, 0.2f, PhysicsQuery::MaskOf({"B", "Default"})), nullptr);
  EXPECT_EQ(PhysicsQuery::FirstInCircle({0.8f, 0}, 0.2f, maskA), nullptr);
  EXPECT_EQ(PhysicsQuery::FirstInBox({0, 1}, {1, 1.2f}, 0, maskA), a.collider);
  EXPECT_EQ(PhysicsQuery::FirstAtPoint({5, 0}), trig.collider);
  EXPECT_EQ(PhysicsQuery::FirstAtPoint({5, 0}, PhysicsQuery::ALL_LAYERS, false), nullptr);
  std::vector<Collider*> all;
  EXPECT_EQ(PhysicsQuery::AllInCircle({2.5f, 0}, 2.2f, all), 2);
  a.object->SetPosition({20, 0, 0});
  EXPECT_EQ(PhysicsQuery::FirstInCircle({0, 0}, 0.2f, maskA), nullptr);
  EXPECT_TRUE(PhysicsQuery::LayersCollide(0, 1));
  EXPECT_FALSE(PhysicsQuery::LayersCollide(1, 2));
}

TEST_F(PhysicsWorldTest, ChangesAboveOrOnAMovingBodyReachTheWorld) {
  // Only what changed is pushed: each change below must be heard, including
  // ones made while the object waits, moved by the last step, to be read.
  Object* holder = Object::Create("holder");  // no body of its own
  Body free = MakeCircle("free", {0, 0}, 0.5f, holder);
  free.rb->SetVelocity({0, 1});
  Body carrier = MakeCircle("carrier", {0, 10});
  carrier.rb->SetVelocity({1, 0});
  Object* arm = Object::Create("arm");  // inside the carried group, no body
  arm->SetParent(carrier.object);
  arm->SetLocalPosition({0, 0, 0});
  Body tip = MakeCircle("tip", {1, 10}, 0.3f, arm, false);
  Steps(1);
  ASSERT_EQ(tip.collider->AttachedBody(), carrier.rb);
  const float y = free.object->Position().y;

  holder->SetPosition({-20, 0, 0});  // an ancestor without a body
  EXPECT_EQ(PhysicsQuery::FirstAtPoint({-20, y}), free.collider);
  EXPECT_EQ(PhysicsQuery::FirstAtPoint({0, y}), nullptr);

  Steps(1);
  free.object->SetLocalScale({3, 3, 1});  // the object itself, right after a step moved it
  Vec2 at = free.object->Position().XY();
  EXPECT_EQ(PhysicsQuery::FirstAtPoint(at + Vec2{1.2f, 0}), free.collider);

  Steps(1);
  free.object->SetLayer(Layers::NumberOf("B"));
  at = free.object->Position().XY();
  EXPECT_EQ(PhysicsQuery::FirstAtPoint(at, PhysicsQuery::MaskOf({"B"})), free.collider);
  EXPECT_EQ(PhysicsQuery::FirstAtPoint(at, PhysicsQuery::MaskOf({"Default"})), nullptr);

  Steps(1);
  arm->SetLocalPosition({0, -3, 0});  // inside the group: the tip's frame in the carrier
  Vec2 tipAt = tip.object->Position().XY();
  EXPECT_EQ(PhysicsQuery::FirstAtPoint(tipAt), tip.collider);
  EXPECT_EQ(PhysicsQuery::FirstAtPoint(tipAt + Vec2{0, 3}), nullptr);
  Steps(5);  // and it rides on with the carrier
  EXPECT_EQ(PhysicsQuery::FirstAtPoint(tip.object->Position().XY()), tip.collider);
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}


TEST_F(PhysicsWorldTest, ShapesDeepInAMovingGroupHearTheirOwnChangesAfterStepsNobodyReadThem) {
  // A turning, moving carrier moves the shapes below it with no look of
  // their own: their poses are not read step after step. A later change of
  // a shape's own object, or of an object between it and the carrier, must
  // still reach the world, however long the group moved unread.
  Body carrier = MakeCircle("carrier", {0, 0});
  carrier.rb->SetVelocity({1, 0});
  Body mid = MakeCircle("mid", {1, 0}, 0.2f, carrier.object);
  Object* pivot = Object::Create("pivot");  // inside the group, no shape, no body
  pivot->SetParent(mid.object);
  pivot->SetLocalPosition({0, 0, 0});
  Body tip = MakeCircle("tip", {2, 0}, 0.2f, pivot);
  auto run = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      carrier.rb->SetAngleDegrees(carrier.rb->AngleDegrees() + 2);
      t.engine().RunFrame(0.02);
    }
  };
  run(10);
  ASSERT_EQ(tip.collider->AttachedBody(), carrier.rb);
  ASSERT_EQ(mid.collider->AttachedBody(), carrier.rb);
  auto found = [](const Body& b, Vec2 offset = {}) {
    return PhysicsQuery::FirstAtPoint(b.object->Position().XY() + offset) == b.collider;
  };

  run(10);
  tip.object->SetLocalPosition({2, 1, 0});  // the shape's own object
  EXPECT_TRUE(found(tip)) << "the tip's own move";
  run(10);
  EXPECT_TRUE(found(tip)) << "and it rides on";

  run(10);
  pivot->SetLocalPosition({0, -2, 0});  // an object between the shape and its carrier
  EXPECT_TRUE(found(tip)) << "the pivot's move";
  EXPECT_TRUE(found(mid)) << "the mid part stays";

  run(10);
  mid.object->SetLocalPosition({0.5f, 0.5f, 0});  // carries the tip with it
  EXPECT_TRUE(found(mid)) << "the mid part's move";
  EXPECT_TRUE(found(tip)) << "the tip below it";

  run(10);
  tip.object->SetLayer(Layers::NumberOf("B"));
  Vec2 at = tip.object->Position().XY();
  EXPECT_EQ(PhysicsQuery::FirstAtPoint(at, PhysicsQuery::MaskOf({"B"})), tip.collider) << "the tip's layer";
  run(10);
  EXPECT_TRUE(found(tip)) << "and it rides on";
  EXPECT_TRUE(found(mid));
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}
TEST_F(PhysicsWorldTest, ShapesOnAMovingBodyHearOfScaleAndLayerAlsoWhenAShapeJoinsAfterTheChange) {
  // The shapes on a body's own object follow its moves and turns without a
  // look of their own; a change of scale or layer still reaches each one,
  // also when a shape built after the change makes them differ.
  Body a = MakeCircle("a", {0, 0});
  a.rb->SetVelocity({0, 1});
  Steps(2);
  a.rb->SetAngleDegrees(30);
  a.object->SetLocalScale({3, 3, 1});
  auto* late = a.object->Add<CollisionCircle>();
  late->radius = 0.1f;
  late->offset = {0, 2};  // at scale 3: six above the centre
  Steps(1);
  Vec2 at = a.object->Position().XY();
  EXPECT_EQ(PhysicsQuery::FirstAtPoint(at + Vec2{1.2f, 0}), a.collider) << "the first shape is scaled too";
  Vec2 up = Vec2{-std::sin(30 * DEG2RAD), std::cos(30 * DEG2RAD)} * 6.0f;
  EXPECT_EQ(PhysicsQuery::FirstAtPoint(at + up), late);

  Steps(1);
  a.object->SetLayer(Layers::NumberOf("B"));
  a.rb->SetAngleDegrees(60);
  Steps(1);
  at = a.object->Position().XY();
  EXPECT_EQ(PhysicsQuery::FirstAtPoint(at, PhysicsQuery::MaskOf({"B"})), a.collider);
  EXPECT_EQ(PhysicsQuery::FirstAtPoint(at, PhysicsQuery::MaskOf({"Default"})), nullptr);
  a.object->SetLocalScale({1, 1, 1});
  Steps(1);
  at = a.object->Position().XY();
  EXPECT_EQ(PhysicsQuery::FirstAtPoint(at + Vec2{1.2f, 0}), nullptr) << "and back to its own size";
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

TEST_F(PhysicsWorldTest, HeavyBodyKeepsItsCourse) {
  Body heavy = MakeCircle("heavy", {0, 0});
  heavy.rb->mass = 10000;
  heavy.rb->SetVelocity({1, 0});
  std::vector<Body> light;
  for (int i = 0; i < 5; ++i) light.push_back(MakeCircle("light", {1.5f, -1.0f + 0.5f * i}, 0.3f));
  Steps(100);
  // Centres closer than 0.8 touch, so the circles at y = -0.5, 0 and 0.5 lie in the way, while
  // those at -1 and 1 may be missed.
  EXPECT_GE(heavy.rec->contacts.size(), 3u);
  EXPECT_NEAR(heavy.rb->Velocity().x, 1, 2e-3f);
  EXPECT_NEAR(heavy.rb->Velocity().y, 0, 2e-3f);
  EXPECT_GT(light[2].rb->Velocity().x, 0.9f);  // pushed along
}

TEST_F(PhysicsWorldTest, DeactivationRemovesTheBodyAndReactivationRestoresIt) {
  PhysicsWorld* w = PhysicsWorld::Current();
  ASSERT_NE(w, nullptr);
  Body a = MakeCircle("a", {0, 0});
  Body b = MakeCircle("b", {3, 0});
  Steps(1);
  EXPECT_EQ(w->BodyCount(), 2);
  b.object->SetActive(false);
  // The count falls at once, without a step.
  EXPECT_EQ(w->BodyCount(), 1);
  a.rb->SetVelocity({3, 0});
  // In this second a travels 3 units, to where b stands, and would have hit it if the inactive
  // body were still in the world.
  Steps(50);
  EXPECT_TRUE(a.rec->contacts.empty());
  a.rb->SetVelocity({0, 0});
  a.object->SetPosition({3.2f, 0, 0});
  b.object->SetActive(true);
  Steps(1);
  EXPECT_EQ(w->BodyCount(), 2);
  // a was put down 0.2 from b before the reactivation, so the restored body begins its contact in
  // the first step.
  EXPECT_EQ(a.rec->contacts.size(), 1u);
  Object::Destroy(a.object);
  Steps(1);
  EXPECT_EQ(w->BodyCount(), 1);
}

// Touching pairs are keyed by the colliders' ids, which a fresh start hands
// out from the first again: a collider kept (inactive) through it must not
// keep the id that a new collider then gets, or its contacts are taken for
// that collider's and never begin.
TEST_F(PhysicsWorldTest, AColliderKeptThroughAFreshStartSharesNoPairWithNewColliders) {
  PhysicsWorld* w = PhysicsWorld::Current();
  Body kept = MakeCircle("kept", {1.8f, 0}, 0.5f, nullptr, false);  // a static shape, the first id
  Steps(1);
  kept.object->SetActive(false);
  ASSERT_TRUE(w->StartAfresh());
  Body a = MakeCircle("a", {0, 0});
  Body b = MakeCircle("b", {0.9f, 0});  // touches a, and kept once it is back
  Steps(1);
  ASSERT_EQ(b.rec->contacts.size(), 1u);
  EXPECT_EQ(b.rec->contacts[0].otherCollider, a.collider);
  kept.object->SetActive(true);
  Steps(1);
  ASSERT_EQ(b.rec->contacts.size(), 2u);
  EXPECT_EQ(b.rec->contacts[1].otherCollider, kept.collider);
  EXPECT_EQ(kept.rec->contacts.size(), 1u);
}

TEST_F(PhysicsWorldTest, GameDrivenAngleIsExactAndShapesFollowIt) {
  Object* o = Object::Create("bar");
  auto* rb = o->Add<PhysicsBody>();
  auto* box = o->Add<CollisionBox>();
  box->size = {4, 0.2f};
  for (int i = 0; i < 30; ++i) {
    rb->SetAngleDegrees(rb->AngleDegrees() + 3);
    t.engine().RunFrame(0.02);
  }
  EXPECT_EQ(rb->AngleDegrees(), 90.0f);
  EXPECT_NEAR(o->ZAngle(), 90, 1e-4f);
  EXPECT_EQ(PhysicsQuery::FirstAtPoint({0, 1.8f}), box);
  EXPECT_EQ(PhysicsQuery::FirstAtPoint({1.8f, 0}), nullptr);
}

TEST_F(PhysicsWorldTest, StaticCollidersFollowTheirObjectAndScaleApplies) {
  Object* wall = Object::Create("wall");
  wall->SetLocalScale({2, 2, 1});
  auto* poly = wall->Add<CollisionPolygon>();
  // An L shape: not convex, so it is split.
  poly->points = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  EXPECT_EQ(PhysicsQuery::FirstAtPoint({3.5f, 1}), poly);
  EXPECT_EQ(PhysicsQuery::FirstAtPoint({3, 3}), nullptr);  // the notch
  EXPECT_EQ(PhysicsQuery::FirstAtPoint({1, 3.5f}), poly);
  EXPECT_EQ(poly->AttachedBody(), nullptr);
  wall->SetPosition({10, 0, 0});
  EXPECT_EQ(PhysicsQuery::FirstAtPoint({11, 1}), poly);
  EXPECT_EQ(PhysicsQuery::FirstAtPoint({1, 1}), nullptr);
  Body ball = MakeCircle("ball", {14, 1}, 0.5f);
  ball.rb->SetVelocity({-3, 0});
  Steps(5);
  EXPECT_EQ(ball.rec->contacts.size(), 1u);
}

TEST_F(PhysicsWorldTest, ShapesTooThinForTheSolverAreLeftOutWithoutAborting) {
  struct Case {
    const char* name;
    std::vector<Vec2> points;
    float scale;
    bool kept;
  };
  // Corners far apart along the outline can still sit closer than the
  // solver's weld distance; a convex part holding two such corners collapses.
  const Case cases[] = {
      {"spike", {{-1, -1}, {1, -1}, {0.002f, 0}, {0, 1}, {0, 0}}, 1, true},
      {"scaled down", {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, 0.001f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object* o = Object::Create(c.name);
    o->SetLocalScale({c.scale, c.scale, 1});
    o->Add<PhysicsBody>();
    auto* poly = o->Add<CollisionPolygon>();
    poly->points = c.points;
    Steps(1);
    EXPECT_EQ(PhysicsQuery::FirstAtPoint({0, -0.5f * c.scale}) == poly, c.kept);
    Object::Destroy(o);
    Steps(1);
  }
  Object* box = Object::Create("flat box");
  box->Add<CollisionBox>()->size = {1, 0};
  Steps(1);
  EXPECT_EQ(t.log().Count(LogLevel::Error, "CollisionBox on \"flat box\": box too small; the shape is left out"), 1);
}

TEST_F(PhysicsWorldTest, TemplatesDescribeBodiesAndColliders) {
  auto crate = Resources::Require<Template>("Templates/Crate");
  Object* o = Object::CreateFrom(*crate, Vec3{10, 0, 0}, Quat::Identity());
  auto* rb = o->Find<PhysicsBody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->bodyType, BodyType::Kinematic);
  EXPECT_EQ(rb->mass, 5);
  auto* box = o->Find<CollisionBox>();
  EXPECT_EQ(box->size, Vec2(2, 1));
  EXPECT_FLOAT_EQ(box->friction, 0.1f);
  EXPECT_EQ(PhysicsQuery::FirstAtPoint({11.4f, 0}, PhysicsQuery::MaskOf({"A"})), box);
  Collider* sensor = PhysicsQuery::FirstAtPoint({10, 3}, PhysicsQuery::MaskOf({"B"}));
  ASSERT_NE(sensor, nullptr);
  EXPECT_TRUE(sensor->isTrigger);
  EXPECT_EQ(sensor->AttachedBody(), rb);

  try {
    auto bad = Resources::Require<Template>("Templates/BadBody");
    Object::CreateFrom(*bad);
    ADD_FAILURE() << "a bad body type was accepted";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("bodyType"), std::string::npos) << e.what();
  }
}

TEST(PhysicsSettingsTest, BadEntriesAreReportedAndLeftOut) {
  LogCapture log;
  // Of the three ignore entries only the last is usable: the first has an unknown name, the second
  // lacks a partner. Gravity is a number instead of a pair.
  Json j = Json::parse(R"({"layers": ["Default", "A"], "ignore": [["A", "Nope"], ["A"], ["A", "A"]], "gravity": 3})");
  PhysicsSettings s = PhysicsSettings::FromJson(j, "PhysicsSettings.json");
  // The path leads to the very element at fault: entry 0, second name.
  EXPECT_EQ(log.Count(LogLevel::Error, "PhysicsSettings.json: /ignore/0/1: unknown layer \"Nope\""), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "PhysicsSettings.json: /ignore/1: expected a pair of layer names"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "PhysicsSettings.json: /gravity: expected [x, y]"), 1);
  EXPECT_TRUE(s.Collide(0, 1));
  // The usable entry counts although two bad ones came before it, so A ignores itself.
  EXPECT_FALSE(s.Collide(1, 1));
  // A gravity that can't be read leaves the default in place.
  EXPECT_EQ(s.Gravity(), Vec2(0, -9.81f));
}

}  // namespace
