// The zarnock executable: a window game, or a headless run that prints a
// one-line JSON summary.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>

#include "BrowserLoop.h"
#include "CommandLine.h"
#include "ScriptedInput.h"
#include "platform/core/Engine.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunReport.h"
#include "platform/core/Time.h"
#include "platform/render/RenderFacility.h"

namespace {

// Exit statuses, as the README lists them.
constexpr int EXIT_OK = 0;
constexpr int EXIT_CANNOT_START = 1;
constexpr int EXIT_BAD_INPUT = 2;

// Input scripts are a few lines a second of play; past this it is no script.
constexpr size_t MAX_INPUT_BYTES = 64u << 20;

// A run whose first scene could not load has nothing to play.
bool StartFailed(const platform::Engine& engine) {
  if (engine.StartError().empty()) return false;
  std::fprintf(stderr, "zarnock: cannot start: %s\n", engine.StartError().c_str());
  return true;
}

int RunHeadless(platform::Engine& engine, const zarnock::CommandLine& cl) {
  long frames = std::max(1L, std::lround(cl.seconds * cl.fps));
  for (long i = 0; i < frames && !engine.HasShutDown(); ++i) {
    if (i == frames - 1 && !cl.screenshot.empty()) engine.RequestScreenshot(cl.screenshot);
    engine.RunFrame();
    if (i == 0 && StartFailed(engine)) return EXIT_CANNOT_START;
  }
  std::cout << platform::RunReport::Build().dump() << std::endl;
  engine.Shutdown();
  return 0;
}

#if !defined(ZARNOCK_WEB_BROWSER)
// Paces frames to the target frame rate on a fixed schedule, so time lost
// oversleeping one frame is made up in the next; a frame that runs late
// restarts the schedule instead of rushing to catch up.
int RunWindow(platform::Engine& engine) {
  using Clock = std::chrono::steady_clock;
  constexpr int DEFAULT_FPS = 60;  // when the game leaves the rate to the platform
  auto last = Clock::now();
  auto next = last;
  bool first = true;
  while (!engine.HasShutDown()) {
    auto now = Clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    engine.RunFrame(dt);
    if (first && StartFailed(engine)) return EXIT_CANNOT_START;
    first = false;
    int target = platform::Time::TargetFrameRate();
    if (target <= 0) target = DEFAULT_FPS;
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
    next += period;
    auto after = Clock::now();
    if (next < after - period) next = after;
    std::this_thread::sleep_until(next);
  }
  return 0;
}
#endif

// Parses the command line and runs the game. In the browser it hands the
// started engine back in `page` instead, for the page's frame loop.
int Run(int argc, char** argv, std::unique_ptr<platform::Engine>& page) {
  std::vector<std::string> args(argv + 1, argv + argc);
  zarnock::CommandLine cl;
  std::string error;
  if (!zarnock::ParseCommandLine(args, cl, error)) {
    std::fprintf(stderr, "zarnock: %s\n%s", error.c_str(), zarnock::Usage());
    return EXIT_BAD_INPUT;
  }
  if (cl.help) {
    std::fputs(zarnock::Usage(), stdout);
    return EXIT_OK;
  }
  if (cl.version) {
    std::printf("zarnock %s\n", ZARNOCK_VERSION);
    return EXIT_OK;
  }
  if (!cl.headless && (!cl.screenshot.empty() || !cl.inputFile.empty())) {
    std::fprintf(stderr, "zarnock: --screenshot and --input need --headless\n%s", zarnock::Usage());
    return EXIT_BAD_INPUT;
  }

  std::vector<zarnock::ScriptedEvent> script;
  if (!cl.inputFile.empty()) {
    std::string text, why;
    if (!platform::Files::ReadText(cl.inputFile, text, &why, MAX_INPUT_BYTES)) {
      std::fprintf(stderr, "zarnock: --input: cannot read \"%s\": %s\n", cl.inputFile.c_str(), why.c_str());
      return EXIT_BAD_INPUT;
    }
    if (!zarnock::ParseInputScript(text, cl.inputFile, script, error)) {
      std::fprintf(stderr, "zarnock: --input: %s\n", error.c_str());
      return EXIT_BAD_INPUT;
    }
  }

  platform::EngineOptions opts;
  opts.contentDir = cl.contentDir.empty() ? ZARNOCK_DEFAULT_CONTENT : cl.contentDir;
  opts.dataDir = cl.dataDir;
  opts.headless = cl.headless;
  opts.touch = cl.touch;
  opts.frameDt = 1.0 / cl.fps;
  opts.seed = cl.seedGiven || cl.headless ? cl.seed
                                          : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  opts.firstScene = cl.scene;
  opts.width = cl.width;
  opts.height = cl.height;
  if (!platform::Files::Exists(opts.contentDir + "/BuildSettings.json")) {
    std::fprintf(stderr, "zarnock: no content folder at \"%s\" (BuildSettings.json missing)\n", opts.contentDir.c_str());
    return EXIT_CANNOT_START;
  }
  if (!cl.scene.empty() && !platform::Files::Exists(opts.contentDir + "/Scenes/" + cl.scene + ".json")) {
    std::fprintf(stderr, "zarnock: --scene: no scene named \"%s\"\n%s", cl.scene.c_str(), zarnock::Usage());
    return EXIT_BAD_INPUT;
  }

  // On the heap: in the browser the engine outlives main, driven by the page.
  auto enginePtr = std::make_unique<platform::Engine>(opts);
  platform::Engine& engine = *enginePtr;
  if (!cl.headless) {
    auto* render = engine.GetFacility<platform::RenderFacility>();
    if (!render || !render->Ready()) {
      std::fprintf(stderr, "zarnock: %s; run with --headless to play without a window\n",
                   render ? render->Error().c_str() : "no display available (no renderer)");
      return EXIT_CANNOT_START;
    }
  }
  if (!script.empty()) engine.AddFacility(std::make_unique<zarnock::ScriptedInput>(std::move(script), cl.height));
  engine.Start();
  if (StartFailed(engine)) return EXIT_CANNOT_START;
  if (cl.headless) return RunHeadless(engine, cl);
#if defined(ZARNOCK_WEB_BROWSER)
  page = std::move(enginePtr);
  return EXIT_OK;
#else
  (void)page;
  return RunWindow(engine);
#endif
}

}  // namespace

// The last line of defence: whatever escapes the run is told, not aborted on.
int main(int argc, char** argv) {
  std::unique_ptr<platform::Engine> page;
  int status = EXIT_CANNOT_START;
  try {
    status = Run(argc, argv, page);
  } catch (const platform::ContentError& e) {
    std::fprintf(stderr, "zarnock: bad content: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zarnock: stopped by an unexpected error: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "zarnock: stopped by an unexpected error\n");
  }
#if defined(ZARNOCK_WEB_BROWSER)
  // Outside the guard: the page's frame loop leaves main by unwinding.
  if (page) return zarnock::RunInBrowser(std::move(page));
#endif
  return status;
}
