// Headless simulation speed as a user gets it: each seeded three-minute
// session is a separate run of the zarnock executable (start-up, content
// loading and shutdown included), on the real content, started from the
// first scene and steered by docs/weave-input.jsonl (repeated every minute),
// with Enter pressed every three seconds so that a game that ends is played
// again. Counters: simulated seconds per second of the runs' process CPU
// time (user and system, read from the finished children) over all seeds
// ("x_real_time"), the CPU of a run that plays one frame ("startup_ms", the
// fixed cost of every run) and the frames run. A run that fails skips the
// benchmark with its status.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/ScriptedInput.h"
#include "platform/core/Files.h"
#include "platform/core/Input.h"

namespace {

using namespace platform;

constexpr double SESSION_SECONDS = 180;
constexpr double WEAVE_PERIOD = 60;
constexpr double AGAIN_EVERY = 3;
constexpr int SEEDS = 4;

/// The session's input as a script file for --input: the weave every
/// minute without its own Enter, and Enter every three seconds.
bool WriteSessionInput(const std::string& path, std::string& error) {
  std::string file = std::string(ZARNOCK_SOURCE_ROOT) + "/docs/weave-input.jsonl";
  std::string text;
  std::vector<zarnock::ScriptedEvent> weave, out;
  if (!Files::ReadText(file, text) || !zarnock::ParseInputScript(text, file, weave, error)) {
    error = "cannot read the steering script: " + error;
    return false;
  }
  for (double offset = 0; offset < SESSION_SECONDS; offset += WEAVE_PERIOD)
    for (zarnock::ScriptedEvent e : weave) {
      if (!e.isKey || e.key == Key::Enter) continue;
      e.t += offset;
      out.push_back(e);
    }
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
  std::stable_sort(out.begin(), out.end(),
                   [](const zarnock::ScriptedEvent& a, const zarnock::ScriptedEvent& b) { return a.t < b.t; });
  std::ofstream f(path);
  for (const zarnock::ScriptedEvent& e : out) {
    const char* name = Input::KeyName(e.key);
    if (*name == '\0') {
      error = "the steering script uses a key this benchmark cannot write";
      return false;
    }
    f << "{\"t\":" << e.t << ",\"key\":\"" << name << "\",\"down\":" << (e.down ? "true" : "false") << "}\n";
  }
  return static_cast<bool>(f);
}

struct Run {
  bool ok = false;
  double cpuSeconds = 0;
  std::string error;
};

/// Runs zarnock with `args` as a child process, output discarded, and reads
/// its CPU time when it ends.
Run RunZarnock(const std::vector<std::string>& args) {
  Run r;
  std::vector<char*> argv;
  std::string binary = ZARNOCK_BINARY;
  argv.push_back(binary.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    r.error = "fork failed";
    return r;
  }
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    r.error = "wait4 failed";
    return r;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    r.error = "zarnock " + args.front() + " ... ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return r;
  }
  auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  r.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  r.ok = true;
  return r;
}

void BM_HeadlessSession(benchmark::State& state) {
  // One folder per process: two runs at once must not remove each other's files.
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("zarnock-bench-headless-" + std::to_string(::getpid()));
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work);
  const std::string input = (work / "session-input.jsonl").string(), dataDir = (work / "data").string();
  std::string error;
  if (!WriteSessionInput(input, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double simulated = 0, cpu = 0, startup = 0;
  int startupRuns = 0;
  for (auto _ : state) {
    for (int seed = 1; seed <= SEEDS; ++seed) {
      std::filesystem::remove_all(dataDir);
      Run r = RunZarnock({"--headless", "--seconds", std::to_string(SESSION_SECONDS), "--seed", std::to_string(seed),
                          "--input", input, "--data-dir", dataDir});
      if (!r.ok) {
        state.SkipWithError(r.error.c_str());
        return;
      }
      cpu += r.cpuSeconds;
      simulated += SESSION_SECONDS;
      std::filesystem::remove_all(dataDir);
      Run one = RunZarnock({"--headless", "--seconds", "0.016", "--seed", std::to_string(seed), "--data-dir", dataDir});
      if (!one.ok) {
        state.SkipWithError(one.error.c_str());
        return;
      }
      startup += one.cpuSeconds;
      ++startupRuns;
    }
  }
  std::filesystem::remove_all(work);
  state.counters["x_real_time"] = cpu > 0 ? simulated / cpu : 0;
  state.counters["startup_ms"] = startupRuns > 0 ? 1e3 * startup / startupRuns : 0;
  state.counters["frames"] = SESSION_SECONDS * 60 * SEEDS;
}
BENCHMARK(BM_HeadlessSession)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
