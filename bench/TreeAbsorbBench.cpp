// Absorbing a free tree at its deepest node into the ship's tree: the
// re-rooting walk, the scene hierarchy following it and the frame after.
// Trees of 100, 1,000 and 10,000 real trash bodies in three shapes:
//   chain   each body hangs from the one before (depth n - 1),
//   binary  a complete binary tree (depth about log2 n),
//   grid    a square of bodies, each row a chain hanging from the first
//           column, itself a chain (depth about 2 sqrt(n)).
// Each round builds a fresh tree (not timed), lets one frame settle it, then
// times the absorption (the iteration time). Counters: the frame right after
// (frame1_ms: the physics moves every absorbed collider onto the ship's
// body), the one after that (frame2_ms) and, for comparison, a steady frame
// with that clump (steady_ms: the mean of the 5th to the 10th frame after),
// in milliseconds.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchEngine.h"
#include "game/gameplay/GameSession.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"

namespace {

using namespace platform;
using zarnock::Sticky;

enum class Shape { Chain, Binary, Grid };

// In the bench's game session, as the spawner makes them.
Sticky* Spawn(const Template& tmpl, Vec3 at) {
  return zarnock::GameSession::Current()->Spawn(tmpl, at, Quat::Identity())->Find<Sticky>();
}

/// The free tree, laid out on a square 0.1 apart ahead of the ship (all of it
/// rides on one body, so the bodies may overlap); returns its deepest node.
Sticky* BuildTree(Shape shape, int n) {
  auto tmpl = Resources::Require<Template>("Content/TrashSmall1");
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  std::vector<Sticky*> nodes;
  nodes.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    nodes.push_back(Spawn(*tmpl, {6.0f + 0.1f * static_cast<float>(i % side),
                                  -5.0f + 0.1f * static_cast<float>(i / side), 0}));
  Sticky* deepest = nodes.back();
  switch (shape) {
    case Shape::Chain:
      for (int i = 1; i < n; ++i) nodes[i - 1]->Absorb(*nodes[i]);
      break;
    case Shape::Binary:
      for (int i = 1; i < n; ++i) nodes[(i - 1) / 2]->Absorb(*nodes[i]);
      break;
    case Shape::Grid:
      for (int i = 1; i < n; ++i) nodes[i % side == 0 ? i - side : i - 1]->Absorb(*nodes[i]);
      // The deepest node ends the last full row, or the last one if full.
      deepest = nodes[static_cast<size_t>(std::min(n, side * (n / side)) - 1)];
      break;
  }
  return deepest;
}

double FrameMs(Engine& engine) {
  auto t0 = std::chrono::steady_clock::now();
  engine.RunFrame(Time::FixedStep());
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_AbsorbAtDeepestNode(benchmark::State& state, Shape shape) {
  const int n = static_cast<int>(state.range(0));
  constexpr int STEADY_FIRST = 5, STEADY_LAST = 10;
  double frame1 = 0, frame2 = 0, steady = 0;
  int descendants = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<bench_support::BenchEngine>();
    Object::Create("Game Session")->Add<zarnock::GameSession>();
    Sticky* ship = Spawn(*Resources::Require<Template>("Content/Ship"), {0, 0, 0});
    Sticky* deepest = BuildTree(shape, n);
    world->engine.RunFrame(Time::FixedStep());
    state.ResumeTiming();

    ship->Absorb(*deepest);

    state.PauseTiming();
    descendants = ship->NumDescendents();
    frame1 += FrameMs(world->engine);
    frame2 += FrameMs(world->engine);
    for (int f = 3; f <= STEADY_LAST; ++f) {
      double ms = FrameMs(world->engine);
      if (f >= STEADY_FIRST) steady += ms / (STEADY_LAST - STEADY_FIRST + 1);
    }
    world.reset();
    state.ResumeTiming();
  }
  if (descendants != n) state.SkipWithError("the ship did not take in the whole tree");
  const double rounds = static_cast<double>(state.iterations());
  state.counters["frame1_ms"] = frame1 / rounds;
  state.counters["frame2_ms"] = frame2 / rounds;
  state.counters["steady_ms"] = steady / rounds;
}

// Building a 10,000-body tree takes a while, so its rounds are few.
#define ZK_TREE_SIZES(shape)                                                                                   \
  BENCHMARK_CAPTURE(BM_AbsorbAtDeepestNode, shape, Shape::shape)->Arg(100)->Arg(1000)->Iterations(10)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(BM_AbsorbAtDeepestNode, shape, Shape::shape)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond)

ZK_TREE_SIZES(Chain);
ZK_TREE_SIZES(Binary);
ZK_TREE_SIZES(Grid);

}  // namespace

BENCHMARK_MAIN();
