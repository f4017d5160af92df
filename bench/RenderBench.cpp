// Cost of a rendered frame in the headless software renderer at 1280x720:
// collecting, sorting and painting shapes (mixed circles, outlined concave
// polygons and boxes) and a few text labels through a camera.

#include <benchmark/benchmark.h>

#include "BenchEngine.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/TextRenderer.h"

namespace {

using namespace platform;

void BM_RenderFrame(benchmark::State& state) {
  bench_support::BenchEngine bench;
  Engine& engine = bench.engine;
  engine.SetRenderEveryFrame(true);
  Object::Create("Camera")->AddComponent<Camera>()->SetOrthographicSize(5);
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    Object* o = Object::Create("shape");
    o->SetPosition({static_cast<float>(i % 40) * 0.4f - 8, static_cast<float>(i / 40 % 25) * 0.36f - 4.5f, 0});
    o->SetLocalScale({0.3f, 0.3f, 1});
    auto* s = o->AddComponent<ShapeRenderer>();
    s->shape = static_cast<ShapeKind>(i % 3);
    s->points = {{0.7f, 0}, {-0.5f, 0.45f}, {-0.25f, 0}, {-0.5f, -0.45f}};
    s->fillColor = {0.5f, 0.55f, 0.6f, 1};
    s->outlineWidth = i % 2 ? 0.05f : 0;
    s->order = i % 5;
  }
  for (int i = 0; i < 8; ++i) {
    Object* o = Object::Create("label");
    o->SetPosition({0, static_cast<float>(i) - 4, 0});
    o->AddComponent<TextRenderer>()->text = "Score " + std::to_string(i * 100);
  }
  engine.RunFrames(2);
  for (auto _ : state) engine.RunFrame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
