#pragma once
// A started headless engine on the real content with no scene loaded, its
// log captured so the benchmark's output stays clean; and the CPU clocks the
// benchmarks read.

#include <ctime>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace bench_support {

inline platform::EngineOptions EmptyWorldOptions() {
  platform::EngineOptions opts;
  opts.contentDir = ZARNOCK_CONTENT_DIR;
  opts.loadFirstScene = false;
  return opts;
}

struct BenchEngine {
  platform::LogCapture quiet;
  platform::Engine engine{EmptyWorldOptions()};
  BenchEngine() { engine.Start(); }
};

/// This thread's CPU time in milliseconds: other work on a shared machine
/// does not count.
inline double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

}  // namespace bench_support
