#pragma once
// A started headless engine on the real content with no scene loaded, its
// log captured so the benchmark's output stays clean.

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

}  // namespace bench_support
