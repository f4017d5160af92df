// Per-step cost of the physics layer against raw Box2D stepping the same
// bodies: small circles on a grid, gravity 0, 50 Hz, one in ten created
// touching a neighbour and every body drifting, so contacts begin and end.
// Counters: raw_ms and layer_ms per step (this thread's CPU time, the side
// that steps first alternating), and layer/raw as "ratio". With
// angles=1 game code also writes every body's angle each step, as the
// sticky bodies do. Both worlds play the same simulation to the bit, so the
// ratio is the layer's own cost. BM_TurnedClump is the clump: one body carrying the
// shapes of its parts (children), turned by game code every step while it
// drifts, against one raw body with as many fixtures turned the same way.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchEngine.h"
#include "platform/core/Object.h"
#include "platform/physics/CollisionCircle.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsBody.h"

using namespace platform;

namespace {

constexpr float DT = 0.02f;
constexpr float RADIUS = 0.1f;
constexpr float SPACING = 0.3f;
constexpr int WARM_STEPS = 5;

struct Seed {
  Vec2 position, velocity;
};

std::vector<Seed> Layout(int n) {
  std::vector<Seed> out;
  int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  for (int i = 0; i < n; ++i) {
    float x = static_cast<float>(i % side) * SPACING, y = static_cast<float>(i / side) * SPACING;
    if (i % 10 == 1) x -= SPACING - 1.5f * RADIUS;  // touching its neighbour
    float vx = 0.2f * std::sin(static_cast<float>(i) * 12.9898f), vy = 0.2f * std::cos(static_cast<float>(i) * 78.233f);
    out.push_back({{x, y}, {vx, vy}});
  }
  return out;
}

// The raw side's shape, as the layer builds a circle collider of RADIUS.
void AddRawCircle(b2Body& body, Vec2 offset) {
  b2CircleShape circle;
  circle.m_p.Set(offset.x, offset.y);
  circle.m_radius = RADIUS;
  b2FixtureDef fd;
  fd.shape = &circle;
  fd.density = 1;
  fd.friction = 0.4f;
  body.CreateFixture(&fd);
}

// The CPU time of one call of `step`.
template <class Step>
double TimedMs(Step& step) {
  double t0 = bench_support::ThreadCpuMs();
  step();
  return bench_support::ThreadCpuMs() - t0;
}

// Warms both worlds up, then times each iteration's raw step against the
// layer's and reports both per step and their ratio. `advance` runs before
// every pair of steps, outside the timing. The side that steps first swaps
// every iteration, so neither is always the one that finds the caches
// warm (or cold) after the other.
template <class Advance, class RawStep, class LayerStep>
void CompareSteps(benchmark::State& state, Advance&& advance, RawStep&& rawStep, LayerStep&& layerStep) {
  for (int i = 0; i < WARM_STEPS; ++i) {
    advance();
    rawStep();
    layerStep();
  }
  double rawMs = 0, layerMs = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    advance();
    if (steps % 2 == 0) {
      rawMs += TimedMs(rawStep);
      layerMs += TimedMs(layerStep);
    } else {
      layerMs += TimedMs(layerStep);
      rawMs += TimedMs(rawStep);
    }
    ++steps;
  }
  state.counters["raw_ms"] = rawMs / static_cast<double>(steps);
  state.counters["layer_ms"] = layerMs / static_cast<double>(steps);
  state.counters["ratio"] = rawMs > 0 ? layerMs / rawMs : 0;
}

void BM_PhysicsStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool angles = state.range(1) != 0;
  std::vector<Seed> seeds = Layout(n);

  b2World raw(b2Vec2(0, 0));
  std::vector<b2Body*> rawBodies;
  for (const Seed& s : seeds) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.fixedRotation = true;
    def.position.Set(s.position.x, s.position.y);
    def.linearVelocity.Set(s.velocity.x, s.velocity.y);
    b2Body* body = raw.CreateBody(&def);
    AddRawCircle(*body, Vec2{0, 0});
    rawBodies.push_back(body);
  }

  bench_support::BenchEngine bench;
  std::vector<PhysicsBody*> bodies;
  for (const Seed& s : seeds) {
    Object* o = Object::Create("body");
    o->SetPosition({s.position.x, s.position.y, 0});
    auto* rb = o->Add<PhysicsBody>();
    o->Add<CollisionCircle>()->radius = RADIUS;
    rb->SetVelocity(s.velocity);
    bodies.push_back(rb);
  }
  PhysicsWorld* world = PhysicsWorld::Current();

  float angle = 0;
  auto layerStep = [&] {
    if (angles) {
      angle += 0.5f;
      for (PhysicsBody* rb : bodies) rb->SetAngleDegrees(angle);
    }
    world->PhysicsStep(DT);
  };
  auto rawStep = [&] {
    if (angles) {
      // A body turned by the game is woken, as the layer does (Box2D leaves a
      // sleeping body asleep when its pose is set).
      for (b2Body* b : rawBodies) {
        b->SetTransform(b->GetPosition(), angle * DEG2RAD);
        b->SetAwake(true);
      }
    }
    raw.Step(DT, 8, 3);
  };
  CompareSteps(state, [] {}, rawStep, layerStep);
}

void BM_TurnedClump(benchmark::State& state) {
  const int parts = static_cast<int>(state.range(0));
  std::vector<Vec2> offsets;
  for (int i = 0; i < parts; ++i) {
    float ring = std::floor(std::sqrt(static_cast<float>(i)));
    float a = static_cast<float>(i) * 2.39996f;  // golden angle: an even disc
    offsets.push_back({ring * 2 * RADIUS * std::cos(a), ring * 2 * RADIUS * std::sin(a)});
  }
  const Vec2 velocity{0.5f, 0.2f};

  b2World raw(b2Vec2(0, 0));
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.fixedRotation = true;
  def.linearVelocity.Set(velocity.x, velocity.y);
  b2Body* rawBody = raw.CreateBody(&def);
  for (Vec2 off : offsets) AddRawCircle(*rawBody, off);

  bench_support::BenchEngine bench;
  Object* root = Object::Create("root");
  auto* rootBody = root->Add<PhysicsBody>();
  root->Add<CollisionCircle>()->radius = RADIUS;
  for (size_t i = 1; i < offsets.size(); ++i) {
    Object* part = Object::Create("part");
    part->SetParent(root);
    part->SetLocalPosition({offsets[i].x, offsets[i].y, 0});
    part->Add<PhysicsBody>();  // carried by the root
    part->Add<CollisionCircle>()->radius = RADIUS;
  }
  rootBody->SetVelocity(velocity);
  PhysicsWorld* world = PhysicsWorld::Current();

  float angle = 0;
  auto layerStep = [&] {
    rootBody->SetAngleDegrees(angle);
    world->PhysicsStep(DT);
  };
  auto rawStep = [&] {
    rawBody->SetTransform(rawBody->GetPosition(), angle * DEG2RAD);
    rawBody->SetAwake(true);
    raw.Step(DT, 8, 3);
  };
  CompareSteps(state, [&] { angle += 1.5f; }, rawStep, layerStep);
}

}  // namespace

BENCHMARK(BM_TurnedClump)->ArgNames({"parts"})->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep)->ArgNames({"bodies", "angles"})->Args({1000, 0})->Args({5000, 0})->Args({1000, 1})->Args({5000, 1})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
