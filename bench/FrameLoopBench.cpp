// Wall-clock cost of the frame loop itself: live objects with two components
// each that do trivial work every frame and every physics step.

#include <benchmark/benchmark.h>

#include "BenchEngine.h"

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace {

using namespace platform;

class Spinner : public Component {
 public:
  float angle = 0;
  static void Describe(TypeBuilder<Spinner>&) {}

 protected:
  void OnPhysicsStep() override { angle += 1.5f; }
  void OnFrameUpdate() override { angle *= 0.999f; }
};

class Drifter : public Component {
 public:
  int ExecutionOrder() const override { return 5; }
  static void Describe(TypeBuilder<Drifter>&) {}

 protected:
  void OnPhysicsStep() override { _x += 0.01f; }
  void OnFrameUpdate() override { _frames++; }

 private:
  float _x = 0;
  int _frames = 0;
};

ZK_COMPONENT(Spinner, "BenchSpinner");
ZK_COMPONENT(Drifter, "BenchDrifter");

void BM_FrameLoop(benchmark::State& state) {
  bench_support::BenchEngine bench;
  Engine& engine = bench.engine;
  for (int64_t i = 0; i < state.range(0); ++i) {
    Object* o = Object::Create("bench");
    o->Add<Spinner>();
    o->Add<Drifter>();
  }
  engine.RunFrame();
  for (auto _ : state) engine.RunFrame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FrameLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Tearing down an engine whose objects' components were never started (all
// still queued for their start): linear in the number of components.
void BM_TeardownUnstarted(benchmark::State& state) {
  LogCapture quiet;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>(bench_support::EmptyWorldOptions());
    engine->Start();
    for (int64_t i = 0; i < state.range(0); ++i) {
      Object* o = Object::Create("bench");
      o->Add<Spinner>();
      o->Add<Drifter>();
    }
    state.ResumeTiming();
    engine.reset();
  }
  state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_TeardownUnstarted)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A component lookup on an object of four components, found last or not at all.
class Marker : public Component {
 public:
  static void Describe(TypeBuilder<Marker>&) {}
};
ZK_COMPONENT(Marker, "BenchMarker");

void BM_FindComponent(benchmark::State& state) {
  bench_support::BenchEngine bench;
  Object* o = Object::Create("bench");
  o->Add<Spinner>();
  o->Add<Drifter>();
  o->Add<Spinner>();
  if (state.range(0)) o->Add<Marker>();
  for (auto _ : state) benchmark::DoNotOptimize(o->Find<Marker>());
}
BENCHMARK(BM_FindComponent)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
