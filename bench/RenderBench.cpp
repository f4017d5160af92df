// Cost of rendered frames in the headless software renderer at 1280x720.
//
// BM_SoftwareLateGameFrame paints the draw list of a late-game frame (the
// Gameplay scene with a 300-body clump around the ship and loose trash,
// turrets and TNT across the view, about 1,350 objects): the picture alone,
// reporting p50/p99/max per frame besides the mean.
// BM_LateGameRenderStep is the whole render step of that frame: collecting
// what every drawable draws, sorting it and painting it.
// Both report the allocations a frame makes (allocs_per_frame).
// BM_RenderFrame runs whole engine frames of synthetic shapes (mixed circles,
// outlined concave polygons and boxes) and a few text labels.

#include <benchmark/benchmark.h>

#include "BenchEngine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "game/gameplay/GameSession.h"
#include "platform/backends/software/SoftwareBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Template.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderFacility.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/TextRenderer.h"

// Every allocation of the program is counted, so a benchmark can report
// how many a frame makes.
namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// GCC takes the free() in a replaced delete for a mismatch with new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using namespace platform;

// The Gameplay scene in play with a late-game crowd built from the real
// templates: no physics step runs after they are placed, so the frame stays
// exactly as built.
struct LateGameFrame {
  bench_support::BenchEngine bench;
  RenderFacility* render = nullptr;

  LateGameFrame() {
    Engine& engine = bench.engine;
    SceneLoader::Load("Gameplay");
    engine.RunFrames(150);  // past the fade-in
    render = engine.GetFacility<RenderFacility>();
    Camera* cam = Camera::Primary();
    Vec2 centre = cam ? cam->GetObject()->Position().XY() : Vec2{};

    static constexpr std::array CLUMP = {"Content/TrashSmall1",  "Content/TrashSmall2",  "Content/TrashSmall3",
                                         "Content/TrashMedium1", "Content/TrashMedium2", "Content/TrashMedium3",
                                         "Content/ScoreTrash1",  "Content/ScoreTrash2",  "Content/ScoreTrash3",
                                         "Content/TrashLarge1"};
    static constexpr std::array LOOSE = {"Content/TrashLarge2", "Content/TrashLarge3", "Content/TrashDeath1",
                                         "Content/TrashDeath2", "Content/TrashDeath3", "Content/Turret",
                                         "Content/TNT",         "Content/TrashMedium1", "Content/TrashSmall2"};
    // The clump: 300 bodies on a sunflower spiral around the view's centre.
    for (int i = 0; i < 300; ++i) {
      float r = 0.22f * std::sqrt(static_cast<float>(i) + 1);
      float a = static_cast<float>(i) * 2.39996f;
      Place(CLUMP[static_cast<size_t>(i) % CLUMP.size()], centre + Vec2{std::cos(a), std::sin(a)} * r,
            static_cast<float>(i * 37 % 360));
    }
    // Loose objects across the whole view and just beyond it.
    for (int i = 0; i < 48; ++i) {
      float x = static_cast<float>(i % 12) * 2.1f - 12.5f, y = static_cast<float>(i / 12) * 2.0f - 4.2f;
      Place(LOOSE[static_cast<size_t>(i) % LOOSE.size()], centre + Vec2{x, y}, static_cast<float>(i * 53 % 360));
    }
    render->Render();
  }

  static void Place(const char* path, Vec2 at, float angle) {
    auto tmpl = Resources::Require<Template>(path);
    // In the scene's game, as the spawner makes them.
    if (zarnock::GameSession* session = zarnock::GameSession::Current())
      session->Spawn(*tmpl, Vec3{at.x, at.y, 0}, Quat::Euler(0, 0, angle));
    else
      Object::CreateFrom(*tmpl, Vec3{at.x, at.y, 0}, Quat::Euler(0, 0, angle));
  }

};

// Per-iteration times in microseconds, reported as p50/p99/max counters,
// and the allocations the timed work made (allocs_per_frame).
class FrameTimes {
 public:
  FrameTimes() { _times.reserve(1 << 16); }
  template <class F>
  void Time(F&& f) {
    const long allocations = g_allocations.load(std::memory_order_relaxed);
    auto t0 = std::chrono::steady_clock::now();
    f();
    auto t1 = std::chrono::steady_clock::now();
    _allocations += g_allocations.load(std::memory_order_relaxed) - allocations;
    ++_frames;
    if (_times.size() < _times.capacity()) _times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  void Report(benchmark::State& state) {
    if (_times.empty()) return;
    std::sort(_times.begin(), _times.end());
    auto at = [&](double q) { return _times[std::min(_times.size() - 1, static_cast<size_t>(q * static_cast<double>(_times.size())))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = _times.back();
    state.counters["allocs_per_frame"] = static_cast<double>(_allocations) / static_cast<double>(_frames);
  }

 private:
  std::vector<double> _times;
  long _allocations = 0, _frames = 0;
};

void BM_SoftwareLateGameFrame(benchmark::State& state) {
  LateGameFrame frame;
  const DrawList& list = frame.render->LastList();
  const RenderView view = RenderFacility::MainCameraView();
  SoftwareBackend backend;
  const std::string noShot;
  // ZARNOCK_BENCH_PICTURE=file.png writes the picture being measured.
  const char* picture = std::getenv("ZARNOCK_BENCH_PICTURE");
  backend.Present(list, view, picture ? picture : "");
  FrameTimes times;
  for (auto _ : state) times.Time([&] { backend.Present(list, view, noShot); });
  times.Report(state);
  state.counters["objects"] = static_cast<double>(frame.bench.engine.ObjectCount());
  state.counters["commands"] = static_cast<double>(list.Commands().size());
  state.counters["draw_calls"] = backend.DrawCalls();
}
BENCHMARK(BM_SoftwareLateGameFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LateGameRenderStep(benchmark::State& state) {
  LateGameFrame frame;
  FrameTimes times;
  for (auto _ : state) times.Time([&] { frame.render->Render(); });
  times.Report(state);
}
BENCHMARK(BM_LateGameRenderStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RenderFrame(benchmark::State& state) {
  bench_support::BenchEngine bench;
  Engine& engine = bench.engine;
  engine.SetRenderEveryFrame(true);
  Object::Create("Camera")->Add<Camera>()->SetHalfHeight(5);
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    Object* o = Object::Create("shape");
    o->SetPosition({static_cast<float>(i % 40) * 0.4f - 8, static_cast<float>(i / 40 % 25) * 0.36f - 4.5f, 0});
    o->SetLocalScale({0.3f, 0.3f, 1});
    auto* s = o->Add<ShapeRenderer>();
    s->shape = static_cast<ShapeKind>(i % 3);
    s->points = {{0.7f, 0}, {-0.5f, 0.45f}, {-0.25f, 0}, {-0.5f, -0.45f}};
    s->fillColor = {0.5f, 0.55f, 0.6f, 1};
    s->outlineWidth = i % 2 ? 0.05f : 0;
    s->order = i % 5;
  }
  for (int i = 0; i < 8; ++i) {
    Object* o = Object::Create("label");
    o->SetPosition({0, static_cast<float>(i) - 4, 0});
    o->Add<TextRenderer>()->text = "Score " + std::to_string(i * 100);
  }
  engine.RunFrames(2);
  for (auto _ : state) engine.RunFrame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
