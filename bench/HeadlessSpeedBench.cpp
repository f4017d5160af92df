// Headless simulation speed: seeded three-minute sessions on the real
// content, started from the first scene and steered by docs/weave-input.jsonl
// (repeated every minute), with Enter pressed every three seconds so that a
// game that ends is played again. Counters: simulated seconds per real
// second over all seeds ("x_real_time"), and the frames run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchEngine.h"
#include "app/ScriptedInput.h"
#include "platform/core/Engine.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"

namespace {

using namespace platform;

constexpr double SESSION_SECONDS = 180;
constexpr double WEAVE_PERIOD = 60;
constexpr double AGAIN_EVERY = 3;
constexpr int SEEDS = 4;

// Builds the event list that every seed replays. If the script can't be read or parsed, the error
// is set on the state and the list comes back empty, which the caller takes as its cue to stop.
std::vector<zarnock::ScriptedEvent> SessionInput(benchmark::State& state) {
  std::string file = std::string(ZARNOCK_SOURCE_ROOT) + "/docs/weave-input.jsonl";
  std::string text, error;
  std::vector<zarnock::ScriptedEvent> weave, out;
  if (!Files::ReadText(file, text) || !zarnock::ParseInputScript(text, file, weave, error)) {
    state.SkipWithError(("cannot read the steering script: " + error).c_str());
    return out;
  }
  // Offsets are 0, 60 and 120, so a script event at 12.5 s plays at 12.5, 72.5 and 132.5 s.
  for (double offset = 0; offset < SESSION_SECONDS; offset += WEAVE_PERIOD)
    for (zarnock::ScriptedEvent e : weave) {
      // The script's own Enter events are dropped, leaving the regular presses added below as the
      // only ones.
      if (e.isKey && e.key == Key::Enter) continue;
      e.t += offset;
      out.push_back(e);
    }
  // Presses fall at 0.5, 3.5 and so on up to 177.5 s, each released 0.1 s later.
  for (double t = 0.5; t < SESSION_SECONDS; t += AGAIN_EVERY) {
    zarnock::ScriptedEvent e;
    e.isKey = true;
    e.key = Key::Enter;
    e.t = t;
    e.down = true;
    out.push_back(e);
    e.t = t + 0.1;
    e.down = false;
    out.push_back(e);
  }
  // The presses were appended after all the steering, so the two must be merged by time. A stable
  // sort keeps events with equal times in the order they were added.
  std::stable_sort(out.begin(), out.end(),
                   [](const zarnock::ScriptedEvent& a, const zarnock::ScriptedEvent& b) { return a.t < b.t; });
  return out;
}

void BM_HeadlessSession(benchmark::State& state) {
  std::vector<zarnock::ScriptedEvent> input = SessionInput(state);
  if (input.empty()) return;
  LogCapture quiet;
  std::string dataDir = (std::filesystem::temp_directory_path() / "zarnock-bench-headless").string();
  double simulated = 0, wall = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    for (int seed = 1; seed <= SEEDS; ++seed) {
      // Each seed starts without the files an earlier session left behind.
      std::filesystem::remove_all(dataDir);
      EngineOptions opts = bench_support::EmptyWorldOptions();
      opts.loadFirstScene = true;
      opts.dataDir = dataDir;
      opts.seed = static_cast<uint64_t>(seed);
      // The inner scope ends before the clock is read again, so wall time includes building and
      // destroying the engine as well as the run.
      auto t0 = std::chrono::steady_clock::now();
      {
        Engine engine(opts);
        engine.AddFacility(std::make_unique<zarnock::ScriptedInput>(input, opts.height));
        engine.Start();
        engine.RunSeconds(SESSION_SECONDS);
        frames += engine.GetClock().frameCount;
      }
      wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      simulated += SESSION_SECONDS;
    }
  }
  std::filesystem::remove_all(dataDir);
  // One iteration simulates 4 * 180 = 720 s; if that takes 36 s of wall time, the counter reads
  // 20.
  state.counters["x_real_time"] = wall > 0 ? simulated / wall : 0;
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_HeadlessSession)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
