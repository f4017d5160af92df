// The project's Box2D finds existing contacts in a pair set
// (third_party/box2d/pair-set.patch) instead of walking a body's contact
// list, and a fixture leaves its body without a walk of the body's fixtures
// and contacts (third_party/box2d/fixture-removal.patch). Here both answers
// are compared on every pair the broad phase could report, step after step,
// in a world like a late game's: a kinematic
// carrier with a dense clump of fixtures, turned and moved every step, fast
// bodies and bullets crossing it (continuous collision), bodies and fixtures
// destroyed, a body changing type, a fixture filtered out.

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <vector>

namespace {

// The stock check: walk bodyB's contacts for one between these two fixture
// children, in either order.
b2Contact* WalkForContact(b2Fixture* fixtureA, int32 indexA, b2Fixture* fixtureB, int32 indexB) {
  b2Body* bodyA = fixtureA->GetBody();
  for (b2ContactEdge* edge = fixtureB->GetBody()->GetContactList(); edge; edge = edge->next) {
    if (edge->other != bodyA) continue;
    b2Contact* c = edge->contact;
    b2Fixture* fA = c->GetFixtureA();
    b2Fixture* fB = c->GetFixtureB();
    int32 iA = c->GetChildIndexA(), iB = c->GetChildIndexB();
    if ((fA == fixtureA && fB == fixtureB && iA == indexA && iB == indexB) ||
        (fA == fixtureB && fB == fixtureA && iA == indexB && iB == indexA))
      return c;
  }
  return nullptr;
}

// Every fixture child whose fat box overlaps a box.
struct Overlaps : b2QueryCallback {
  std::vector<std::pair<b2Fixture*, int32>> found;
  bool ReportFixture(b2Fixture* f) override {
    for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) found.push_back({f, i});
    return true;
  }
};

struct Stats {
  long pairs = 0, existing = 0;
};

// Compares the set and the walk on every pair of fixture children on two
// bodies whose boxes overlap, and checks that every contact finds itself.
void CompareAll(b2World& world, Stats& stats) {
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
      for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) {
        Overlaps q;
        b2AABB box = f->GetAABB(i);
        box.lowerBound -= b2Vec2(0.2f, 0.2f);
        box.upperBound += b2Vec2(0.2f, 0.2f);
        world.QueryAABB(&q, box);
        for (auto [g, j] : q.found) {
          if (g->GetBody() == b) continue;
          b2Contact* walked = WalkForContact(f, i, g, j);
          ASSERT_EQ(world.GetContactManager().FindContact(f, i, g, j), walked);
          ASSERT_EQ(world.GetContactManager().FindContact(g, j, f, i), walked);
          ++stats.pairs;
          if (walked) ++stats.existing;
        }
      }
  int32 contacts = 0;
  for (b2Contact* c = world.GetContactList(); c; c = c->GetNext(), ++contacts)
    ASSERT_EQ(world.GetContactManager().FindContact(c->GetFixtureA(), c->GetChildIndexA(), c->GetFixtureB(),
                                                    c->GetChildIndexB()),
              c);
  ASSERT_EQ(contacts, world.GetContactCount());
}

b2Fixture* AddCircle(b2Body* body, b2Vec2 at, float radius) {
  b2CircleShape circle;
  circle.m_p = at;
  circle.m_radius = radius;
  return body->CreateFixture(&circle, 1.0f);
}

b2Fixture* AddBox(b2Body* body, b2Vec2 at, float half, float angle) {
  b2PolygonShape box;
  box.SetAsBox(half, half, at, angle);
  return body->CreateFixture(&box, 1.0f);
}

}  // namespace

TEST(Box2DPairSet, AgreesWithTheContactListWalkThroughALateGame) {
  b2World world(b2Vec2(0, 0));
  b2BodyDef carrierDef;
  carrierDef.type = b2_kinematicBody;
  b2Body* carrier = world.CreateBody(&carrierDef);
  std::vector<b2Fixture*> clump;
  for (int i = 1; i <= 300; ++i) {
    float r = 0.3f * std::sqrt(static_cast<float>(i)), a = 2.39996f * static_cast<float>(i);
    b2Vec2 at(r * std::cos(a), r * std::sin(a));
    clump.push_back(i % 7 == 0 ? AddBox(carrier, at, 0.35f, a) : AddCircle(carrier, at, 0.18f));
  }
  // An edge chain: fixtures with many children.
  b2Vec2 chain[6] = {{-9, -9}, {-3, -8}, {3, -9}, {9, -8}, {9, 9}, {-9, 9}};
  b2ChainShape loop;
  loop.CreateLoop(chain, 6);
  b2BodyDef groundDef;
  world.CreateBody(&groundDef)->CreateFixture(&loop, 0.0f);

  std::vector<b2Body*> loose;
  auto spawn = [&](int k) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.bullet = k % 5 == 0;
    float a = 0.7f * static_cast<float>(k);
    def.position.Set(8.0f * std::cos(a), 8.0f * std::sin(a));
    float speed = def.bullet ? 60.0f : 6.0f + static_cast<float>(k % 4);
    def.linearVelocity.Set(-speed * std::cos(a + 0.1f), -speed * std::sin(a + 0.1f));
    b2Body* b = world.CreateBody(&def);
    if (k % 3 == 0) AddBox(b, b2Vec2(0, 0), 0.15f, 0);
    else AddCircle(b, b2Vec2(0, 0), 0.1f);
    if (k % 4 == 0) AddCircle(b, b2Vec2(0.2f, 0), 0.08f);
    loose.push_back(b);
  };
  for (int k = 0; k < 60; ++k) spawn(k);

  Stats stats;
  for (int step = 0; step < 240; ++step) {
    // The game turns and moves the carrier by setting its pose.
    carrier->SetTransform(b2Vec2(0.02f * static_cast<float>(step), 0), 0.05f * static_cast<float>(step));
    carrier->SetLinearVelocity(b2Vec2(1.0f, 0));
    carrier->SetAngularVelocity(2.5f);
    world.Step(1.0f / 60.0f, 8, 3);
    ASSERT_NO_FATAL_FAILURE(CompareAll(world, stats)) << "step " << step;

    if (step % 10 == 3 && !loose.empty()) {  // a body leaves the game
      world.DestroyBody(loose.front());
      loose.erase(loose.begin());
    }
    if (step % 15 == 7 && clump.size() > 50) {  // parts break off the clump: the newest, the oldest, one between
      for (size_t at : {clump.size() - 1, size_t{0}, clump.size() / 2}) {
        carrier->DestroyFixture(clump[at]);
        clump.erase(clump.begin() + static_cast<std::ptrdiff_t>(at));
      }
      // The carrier's list holds the rest, newest first.
      size_t k = clump.size();
      for (b2Fixture* f = carrier->GetFixtureList(); f; f = f->GetNext()) ASSERT_EQ(f, clump[--k]);
      ASSERT_EQ(k, 0u);
    }
    if (step % 20 == 11 && !loose.empty()) {  // a body carried, then freed
      b2Body* b = loose[loose.size() / 2];
      b->SetType(b->GetType() == b2_dynamicBody ? b2_kinematicBody : b2_dynamicBody);
    }
    if (step == 100) {  // a part filtered out of every contact, then back
      b2Filter none;
      none.maskBits = 0;
      clump[10]->SetFilterData(none);
    }
    if (step == 150) clump[10]->SetFilterData(b2Filter());
    if (step % 4 == 0) spawn(step);
  }
  // The stream was a real one: many pairs asked about, thousands touching.
  EXPECT_GT(stats.pairs, 50000);
  EXPECT_GT(stats.existing, 10000);
  EXPECT_LT(stats.existing, stats.pairs);
}

TEST(Box2DPairSet, ForgetsEveryContactOfADestroyedWorldsBodies) {
  // Bodies destroyed with thousands of contacts, in every order, leave the
  // set as the world's contact list: empty, and reusable after.
  b2World world(b2Vec2(0, 0));
  std::vector<b2Body*> bodies;
  for (int i = 0; i < 400; ++i) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(0.05f * static_cast<float>(i % 20), 0.05f * static_cast<float>(i / 20));
    bodies.push_back(world.CreateBody(&def));
    AddCircle(bodies.back(), b2Vec2(0, 0), 0.2f);
  }
  world.Step(1.0f / 60.0f, 8, 3);
  ASSERT_GT(world.GetContactCount(), 2000);
  Stats stats;
  for (size_t i = 0; i < bodies.size(); i += 2) world.DestroyBody(bodies[i]);
  ASSERT_NO_FATAL_FAILURE(CompareAll(world, stats));
  for (size_t i = bodies.size() - 1; i < bodies.size(); i -= 2) world.DestroyBody(bodies[i]);
  EXPECT_EQ(world.GetContactCount(), 0);
  b2BodyDef def;
  def.type = b2_dynamicBody;
  b2Body* a = world.CreateBody(&def);
  b2Body* b = world.CreateBody(&def);
  b2Fixture* fa = AddCircle(a, b2Vec2(0, 0), 0.5f);
  b2Fixture* fb = AddCircle(b, b2Vec2(0.1f, 0), 0.5f);
  world.Step(1.0f / 60.0f, 8, 3);
  ASSERT_EQ(world.GetContactCount(), 1);
  EXPECT_EQ(world.GetContactManager().FindContact(fb, 0, fa, 0), world.GetContactList());
}

TEST(Box2DContinuousFlag, ABodyKeptOutOfContinuousCollisionPassesAThinWallOthersStopAt) {
  // A fast ball towards a thin static wall: swept continuously it stops at
  // the wall; kept out of continuous collision it passes through in one step.
  for (bool continuous : {true, false}) {
    b2World world(b2Vec2(0, 0));
    b2BodyDef wallDef;
    b2Body* wall = world.CreateBody(&wallDef);
    AddBox(wall, b2Vec2(0, 0), 0.05f, 0);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(-1.5f, 0);
    def.linearVelocity.Set(118, 0);  // just under Box2D's 2 units a step
    b2Body* ball = world.CreateBody(&def);
    AddCircle(ball, b2Vec2(0, 0), 0.1f);
    EXPECT_TRUE(ball->IsContinuous());
    ball->SetContinuous(continuous);
    EXPECT_EQ(ball->IsContinuous(), continuous);
    world.Step(1.0f / 60.0f, 8, 3);
    if (continuous)
      EXPECT_LT(ball->GetPosition().x, 0.0f);
    else
      EXPECT_GT(ball->GetPosition().x, 0.3f);
  }
}
