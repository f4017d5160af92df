// CPU cost of a late-game frame, without rendering: the Gameplay scene on the
// real content, every spawn curve at its floor (the game clock moved ten
// minutes on), and a clump of trash bodies around the ship, attached the way
// contacts attach them. Each round is a fresh game with its own seed: the
// clump is built, the world settles, then frames are timed one by one (a
// round ends early when the ship is destroyed). Counters: p50, p99 and max
// of the frame's CPU time (this thread's, so other work on a shared machine
// does not count) in milliseconds, the frames timed and the objects alive at
// the end of the last round. The frame in which the ship is destroyed ends
// the late game (it also hands the high score and the scores board to the
// save queue, which writes them off the frame): it counts among the frames,
// and end_max_ms is the slowest of those frames alone.
//
// BM_LateGameFrame: 100 or 300 bodies about half a unit apart, the ship left
// alone; two seconds settle, three are timed, rounds until 1,200 frames.
// BM_DenseClump: 100 to 3,000 bodies packed tight (0.3 * sqrt(i) from the
// ship, large trash among them) while the player steers (the weave script,
// over and over): the ship's one kinematic body carries every part, and its
// contacts with the loose trash go through continuous-collision sub-steps.
// One second settles, two are timed, for each of four seeds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchEngine.h"
#include "app/ScriptedInput.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/Engine.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"

namespace {

using namespace platform;

constexpr double LATE_GAME_SECONDS = 600;  // past the floor of every spawn curve
constexpr int SETTLE_FRAMES = 120;
constexpr int TIMED_FRAMES = 180;
constexpr size_t WANTED_FRAMES = 1200;
constexpr int MAX_ROUNDS = 16;

const std::vector<std::string> CLUMP_TEMPLATES = {"Content/TrashSmall1", "Content/TrashSmall2", "Content/TrashSmall3",
                                                  "Content/TrashMedium1", "Content/TrashSmall2", "Content/Turret"};
const std::vector<std::string> DENSE_TEMPLATES = {"Content/TrashSmall1",  "Content/TrashSmall2",  "Content/TrashMedium1",
                                                  "Content/TrashLarge1",  "Content/TrashSmall3",  "Content/TrashMedium2",
                                                  "Content/TrashLarge2",  "Content/TrashMedium3", "Content/Turret",
                                                  "Content/TrashLarge3"};

zarnock::Sticky* FindShip(Engine& engine) {
  for (zarnock::Sticky* s : engine.FindAll<zarnock::Sticky>())
    if (s->IsPlayer()) return s;
  return nullptr;
}

/// Places `count` bodies on a sunflower spiral around the ship, the i-th
/// `spacing * sqrt(i + offset)` from it, and attaches each to the nearest body
/// placed before it, so the clump is a tree about as deep as its radius,
/// like one grown by contacts.
void BuildClump(zarnock::Sticky& ship, int count, float spacing, float offset,
                const std::vector<std::string>& templates) {
  std::vector<zarnock::Sticky*> nodes{&ship};
  std::vector<Vec3> where{ship.GetObject()->Position()};
  const float golden = 2.39996323f;
  for (int i = 1; i <= count; ++i) {
    float r = spacing * std::sqrt(static_cast<float>(i) + offset);
    float a = golden * static_cast<float>(i);
    Vec3 p = where[0] + Vec3{r * std::cos(a), r * std::sin(a), 0};
    auto tmpl = Resources::Require<Template>(templates[static_cast<size_t>(i) % templates.size()]);
    // Made in the ship's game, as the spawner makes them.
    Object* o = ship.Session()->Spawn(*tmpl, p, Quat::Euler(0, 0, static_cast<float>(i * 37 % 360)));
    auto* piece = o->Find<zarnock::Sticky>();
    size_t nearest = 0;
    float best = 1e30f;
    for (size_t k = 0; k < where.size(); ++k) {
      float d = (where[k] - p).XY().SqrLength();
      if (d < best) { best = d; nearest = k; }
    }
    nodes[nearest]->HandleStickyCollision(*piece, p);
    nodes.push_back(piece);
    where.push_back(p);
  }
}

/// The player's steering: the weave script (without its Enter) over and
/// over for `seconds`.
std::vector<zarnock::ScriptedEvent> Steering(double seconds) {
  std::string file = std::string(ZARNOCK_SOURCE_ROOT) + "/docs/weave-input.jsonl";
  std::string text, error;
  std::vector<zarnock::ScriptedEvent> weave, out;
  if (!Files::ReadText(file, text) || !zarnock::ParseInputScript(text, file, weave, error)) return out;
  double period = 0;
  for (const zarnock::ScriptedEvent& e : weave) period = std::max(period, e.t + 0.5);
  for (double offset = 0; offset < seconds; offset += period)
    for (zarnock::ScriptedEvent e : weave) {
      if (e.isKey && e.key == Key::Enter) continue;
      e.t += offset;
      out.push_back(e);
    }
  return out;
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  size_t k = std::min(v.size() - 1, static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1);
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

struct Rounds {
  int clump;
  float spacing, offset;
  const std::vector<std::string>* templates;
  bool steered;
  int settleFrames, timedFrames, maxRounds;
  size_t wantedFrames;
};

void PlayRounds(benchmark::State& state, const Rounds& how) {
  LogCapture quiet;
  // One folder per process: two runs at once must not remove each other's files.
  std::string dataDir =
      (std::filesystem::temp_directory_path() / ("zarnock-bench-late-game-" + std::to_string(::getpid()))).string();
  std::vector<double> frameMs;
  double endMs = 0;
  size_t objects = 0;
  const std::vector<zarnock::ScriptedEvent> steering =
      how.steered ? Steering(10 + (how.settleFrames + how.timedFrames) / 60.0) : std::vector<zarnock::ScriptedEvent>{};
  if (how.steered && steering.empty()) {
    state.SkipWithError("cannot read the steering script");
    return;
  }
  for (auto _ : state) {
    frameMs.clear();
    endMs = 0;
    for (int round = 0; round < how.maxRounds && frameMs.size() < how.wantedFrames; ++round) {
      std::filesystem::remove_all(dataDir);
      EngineOptions opts = bench_support::EmptyWorldOptions();
      opts.loadFirstScene = true;
      opts.firstScene = "Gameplay";
      opts.dataDir = dataDir;
      opts.seed = static_cast<uint64_t>(round + 1);
      Engine engine(opts);
      if (how.steered) engine.AddFacility(std::make_unique<zarnock::ScriptedInput>(steering, opts.height));
      engine.Start();
      engine.RunFrame();
      Clock& clock = engine.GetClock();
      clock.gameTime += LATE_GAME_SECONDS;
      clock.fixedTime += LATE_GAME_SECONDS;
      zarnock::Sticky* ship = FindShip(engine);
      if (!ship) {
        state.SkipWithError("no ship in the Gameplay scene");
        return;
      }
      BuildClump(*ship, how.clump, how.spacing, how.offset, *how.templates);
      engine.RunFrames(how.settleFrames);
      // The ship's destruction slows time down: the late game is over.
      for (int i = 0; i < how.timedFrames && clock.timeScale == 1.0; ++i) {
        double t0 = bench_support::ThreadCpuMs();
        engine.RunFrame();
        double ms = bench_support::ThreadCpuMs() - t0;
        frameMs.push_back(ms);
        if (clock.timeScale != 1.0) endMs = std::max(endMs, ms);
      }
      objects = engine.ObjectCount();
    }
  }
  std::filesystem::remove_all(dataDir);
  state.counters["p50_ms"] = Percentile(frameMs, 0.50);
  state.counters["p99_ms"] = Percentile(frameMs, 0.99);
  state.counters["max_ms"] = frameMs.empty() ? 0 : *std::max_element(frameMs.begin(), frameMs.end());
  state.counters["end_max_ms"] = endMs;
  state.counters["frames"] = static_cast<double>(frameMs.size());
  state.counters["objects"] = static_cast<double>(objects);
}

void BM_LateGameFrame(benchmark::State& state) {
  PlayRounds(state, {static_cast<int>(state.range(0)), 0.5f, 1.5f, &CLUMP_TEMPLATES, false, SETTLE_FRAMES, TIMED_FRAMES,
                     MAX_ROUNDS, WANTED_FRAMES});
}
BENCHMARK(BM_LateGameFrame)->ArgName("clump")->Arg(100)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DenseClump(benchmark::State& state) {
  constexpr int SEEDS = 4;
  PlayRounds(state, {static_cast<int>(state.range(0)), 0.3f, 0.0f, &DENSE_TEMPLATES, true, 60, 120, SEEDS, SIZE_MAX});
}
BENCHMARK(BM_DenseClump)->ArgName("clump")->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
