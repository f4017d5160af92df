// The zarnock executable: a window game, or a headless run that prints a
// one-line JSON summary.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "BrowserLoop.h"
#include "CommandLine.h"
#include "ContentVersion.h"
#include "Recording.h"
#include "GameRecorder.h"
#include "OnlineScores.h"
#include "GameReplay.h"
#include "GameWatcher.h"
#include "ScriptedInput.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/RunReport.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/StoreFile.h"
#include "platform/core/Time.h"
#include "platform/render/RenderFacility.h"
#include "platform/render/Screen.h"
#if defined(ZARNOCK_PACKED_CONTENT_VERSION)
#include "ZarnockContentVersion.h"  // ZARNOCK_CONTENT_VERSION: the packed content's, made by the build
#endif

namespace {

// A line of the run's output (a summary), written at once.
void PrintLine(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Exit statuses, as the README lists them.
constexpr int EXIT_OK = 0;
constexpr int EXIT_CANNOT_START = 1;
constexpr int EXIT_BAD_INPUT = 2;
constexpr int EXIT_NOT_SAVED = 3;

// Input scripts are a few lines a second of play; past this it is no script.
constexpr size_t MAX_INPUT_BYTES = 64u << 20;
// Recordings hold every frame's time: this is about eight hours of window play.
constexpr size_t MAX_RECORDING_BYTES = 128u << 20;
// A replay that ended otherwise than its recording.
constexpr int EXIT_REPLAY_DIFFERS = 1;

// The recording of the window's last game, kept in the data folder.
constexpr const char* LAST_GAME_FILE = "last-game.jsonl";

using Clock = std::chrono::steady_clock;

// A run whose first scene could not load has nothing to play.
bool StartFailed(const platform::Engine& engine) {
  if (engine.StartError().empty()) return false;
  std::fprintf(stderr, "zarnock: cannot start: %s\n", engine.StartError().c_str());
  return true;
}

// Every save of the run (also those at quit) reached the data folder; the
// log has said why one did not.
bool SavedAll() {
  if (platform::StoreFile::FailedSaves() == 0) return true;
  std::fprintf(stderr, "zarnock: the score or settings could not be saved (see the errors above)\n");
  return false;
}

// A picture asked for with --screenshot and not written is a failed save:
// the log has said why.
bool ScreenshotWritten(const zarnock::CommandLine& cl, std::filesystem::file_time_type since) {
  if (cl.screenshot.empty()) return true;
  std::error_code ec;
  auto written = std::filesystem::last_write_time(cl.screenshot, ec);
  if (!ec && written >= since) return true;
  std::fprintf(stderr, "zarnock: --screenshot: cannot write \"%s\"\n", cl.screenshot.c_str());
  return false;
}

std::filesystem::file_time_type Now() { return std::filesystem::file_time_type::clock::now(); }

// A game that has just ended goes to the online scores, when they are on
// and it was played to its end (the ship destroyed).
void SendFinishedGame(zarnock::GameRecorder& recorder, zarnock::OnlineAccount* online) {
  if (!online || !recorder.HasGame()) return;
  const zarnock::Recording& game = recorder.Game();
  if (game.summary.is_object() && game.summary.value("shipDestroyed", false))
    online->Submit(zarnock::FormatRecording(game));
}

int RunHeadless(platform::Engine& engine, zarnock::GameRecorder* recorder, zarnock::GameWatcher* watcher,
                zarnock::OnlineAccount* online, const zarnock::CommandLine& cl) {
  const auto started = Now();
  long frames = std::max(1L, std::lround(cl.seconds * cl.fps));
  const double frameDt = 1.0 / cl.fps;
  for (long i = 0; i < frames && !engine.HasShutDown(); ++i) {
    if (i == frames - 1 && !cl.screenshot.empty()) engine.RequestScreenshot(cl.screenshot);
    engine.RunFrame(watcher ? watcher->BeforeFrame(frameDt) : frameDt);
    if (i == 0 && StartFailed(engine)) return EXIT_CANNOT_START;
    if (watcher) watcher->AfterFrame();
    if (recorder) {
      recorder->AfterFrame();
      if (online && recorder->TakeGameEnded()) SendFinishedGame(*recorder, online);
    }
  }
  PrintLine(platform::RunReport::Build().dump());
  engine.Shutdown();
  // A headless run ends at once: its games get a few seconds to reach the
  // server, and wait in the queue for the next run otherwise.
  if (online && !online->Flush(5)) std::fprintf(stderr, "zarnock: the online scores server did not answer; the games wait in the data folder\n");
  const bool pictured = ScreenshotWritten(cl, started);
  return SavedAll() && pictured ? EXIT_OK : EXIT_NOT_SAVED;
}

#if !defined(ZARNOCK_WEB_BROWSER)
// Writes `text` to `path` off the frame; a failure is logged when its result arrives.
void SaveInBackground(const std::string& path, std::string text) {
  platform::SaveQueue::Submit(
      [path, text = std::move(text)] {
        platform::SaveQueue::Outcome out;
        out.ok = platform::Files::WriteAtomic(path, text, &out.why);
        return out;
      },
      [path](const platform::SaveQueue::Outcome& out) {
        if (!out.ok) platform::Log::Warning("cannot write the recording \"" + path + "\"");
      });
}
#endif

// Sleeps until `next`, one frame period later than the last; a frame that
// runs late restarts the schedule instead of rushing to catch up.
void Pace(Clock::time_point& next, double period) {
  auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
  next += step;
  auto after = Clock::now();
  if (next < after - step) next = after;
  std::this_thread::sleep_until(next);
}

#if !defined(ZARNOCK_WEB_BROWSER)
// Paces frames to the target frame rate on a fixed schedule, so time lost
// oversleeping one frame is made up in the next. With a recorder, each game
// that ends (its card up, or its scene left) is saved to the data folder as
// the last game, off the frame.
int RunWindow(platform::Engine& engine, zarnock::GameRecorder* recorder, zarnock::GameWatcher* watcher,
              zarnock::OnlineAccount* online, const std::string& recordFile) {
  constexpr int DEFAULT_FPS = 60;  // when the game leaves the rate to the platform
  auto last = Clock::now();
  auto next = last;
  bool first = true;
  while (!engine.HasShutDown()) {
    auto now = Clock::now();
    // Whole microseconds keep the recording short, and exact all the same.
    double dt = std::round(std::chrono::duration<double>(now - last).count() * 1e6) / 1e6;
    last = now;
    // A watched game runs at its recorded pace, frame for frame.
    if (watcher) dt = watcher->BeforeFrame(dt);
    const bool watching = watcher && watcher->Watching();
    engine.RunFrame(dt);
    if (first && StartFailed(engine)) return EXIT_CANNOT_START;
    first = false;
    if (watcher) watcher->AfterFrame();
    if (recorder && !engine.HasShutDown()) {
      recorder->AfterFrame();
      if (recorder->TakeGameEnded()) {
        SendFinishedGame(*recorder, online);
        if (recorder->HasGame()) SaveInBackground(platform::Files::DataPath(LAST_GAME_FILE), zarnock::FormatRecording(recorder->Game()));
        if (!recordFile.empty()) SaveInBackground(recordFile, recorder->RunText());
      }
    }
    int target = platform::Time::TargetFrameRate();
    if (target <= 0) target = DEFAULT_FPS;
    Pace(next, watching ? dt : 1.0 / target);
  }
  return EXIT_OK;
}
#endif

// Replays every game of a recording file, each in an engine of its own,
// printing each game's summary line; one that ends otherwise than its
// recording is reported and makes the exit status 1. A file that may not be
// replayed at all (malformed, other simulation or content) is refused with
// status 2 before any game plays.
int RunReplayed(const std::string& file, const std::string& text, const std::string& contentDir, const zarnock::CommandLine& cl) {
  std::vector<zarnock::Recording> games;
  std::string error;
  if (!zarnock::ParseRecordings(text, file, games, error)) {
    std::fprintf(stderr, "zarnock: --replay: %s\n", error.c_str());
    return EXIT_BAD_INPUT;
  }
  zarnock::ReplayOptions options;
  options.contentDir = contentDir;
  options.contentVersion = zarnock::ContentVersion(contentDir);
  options.window = !cl.headless;
  for (size_t i = 0; i < games.size(); ++i) {
    zarnock::GameVerdict check = zarnock::CheckGame(games[i], options);
    if (!check.Verified()) {
      std::fprintf(stderr, "zarnock: --replay: \"%s\", game %zu: %s\n", file.c_str(), i + 1, check.reason.c_str());
      return EXIT_BAD_INPUT;
    }
  }
  int status = EXIT_OK;
  const auto started = Now();
  for (size_t i = 0; i < games.size(); ++i) {
    options.screenshot = i + 1 == games.size() ? cl.screenshot : std::string();
    auto next = Clock::now();
    if (options.window) options.afterFrame = [&next](double dt) { Pace(next, dt); };
    zarnock::GameVerdict v = zarnock::ReplayGame(games[i], options);
    if (v.outcome == zarnock::ReplayOutcome::Stopped) return status;
    if (v.outcome == zarnock::ReplayOutcome::CannotRun) {
      std::fprintf(stderr, "zarnock: --replay: %s\n", v.reason.c_str());
      return EXIT_CANNOT_START;
    }
    PrintLine(v.summary.dump());
    if (v.outcome == zarnock::ReplayOutcome::Mismatch && v.summary.empty())
      std::fprintf(stderr, "zarnock: --replay: game %zu: %s\n", i + 1, v.reason.c_str());
    if (v.outcome == zarnock::ReplayOutcome::Mismatch) {
      std::fprintf(stderr, "zarnock: --replay: game %zu ended differently from its recording, which ended with\n%s\n", i + 1,
                   v.claimed.dump().c_str());
      status = EXIT_REPLAY_DIFFERS;
    }
  }
  if (status == EXIT_OK && !ScreenshotWritten(cl, started)) return EXIT_NOT_SAVED;
  return status;
}

#if defined(ZARNOCK_WEB_BROWSER)
// What the page's frame loop drives beside the engine, from Run on.
std::unique_ptr<zarnock::OnlineAccount> g_pageOnline;
std::unique_ptr<zarnock::GameRecorder> g_pageRecorder;
std::unique_ptr<zarnock::GameWatcher> g_pageWatcher;

// A watched game runs frame for frame at its recorded times.
double BeforePageFrame(double dt) { return g_pageWatcher ? g_pageWatcher->BeforeFrame(dt) : dt; }

void AfterPageFrame() {
  if (g_pageWatcher) g_pageWatcher->AfterFrame();
  if (g_pageRecorder) {
    g_pageRecorder->AfterFrame();
    if (g_pageRecorder->TakeGameEnded()) SendFinishedGame(*g_pageRecorder, g_pageOnline.get());
  }
  if (g_pageOnline) g_pageOnline->Pump();
}
#endif

// Parses the command line and runs the game. In the browser it hands the
// engine, not yet started, back in `page` instead, for the page's frame loop.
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
  if (!cl.headless && !cl.screenshot.empty()) {
    std::fprintf(stderr, "zarnock: --screenshot needs --headless\n%s", zarnock::Usage());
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
#if defined(ZARNOCK_WEB_BROWSER)
  if (!cl.headless) {
    opts.backends.audio = "web";  // the page's audio worklet
    // Sounds are made between frames (app/BrowserLoop.cpp), not at load.
    platform::AudioClip::SetBackgroundSynthesis(true);
  }
#endif
  // One writer per data folder: a second run on it would lose the first's
  // best score at its next save. A replay plays in a folder of its own.
  if (cl.replayFile.empty()) {
    const std::string dataDir = opts.dataDir.empty() ? platform::Files::DefaultDataDir() : opts.dataDir;
    std::string why;
    switch (platform::Files::LockFolder(dataDir, why)) {
      case platform::Files::LockResult::Taken:
        std::fprintf(stderr, "zarnock: the data folder \"%s\" is in use by another Zarnock (%s); quit that one first\n",
                     dataDir.c_str(), why.c_str());
        return EXIT_CANNOT_START;
      case platform::Files::LockResult::Held:
        platform::Files::RemoveLeftTemporaries(dataDir);  // of runs killed in the middle of a save
        break;
      case platform::Files::LockResult::Unavailable:
        break;  // nothing can be saved there: the saves say so
    }
  }
  if (!platform::Files::Exists(opts.contentDir + "/BuildSettings.json")) {
    std::fprintf(stderr, "zarnock: no content folder at \"%s\" (BuildSettings.json missing)\n", opts.contentDir.c_str());
    return EXIT_CANNOT_START;
  }
  if (!cl.scene.empty() && !platform::Files::Exists(opts.contentDir + "/Scenes/" + cl.scene + ".json")) {
    std::fprintf(stderr, "zarnock: --scene: no scene named \"%s\"\n%s", cl.scene.c_str(), zarnock::Usage());
    return EXIT_BAD_INPUT;
  }

  // A replay plays each game of its file in an engine of its own.
  if (!cl.replayFile.empty()) {
    std::string text, why;
    if (!platform::Files::ReadText(cl.replayFile, text, &why, MAX_RECORDING_BYTES)) {
      std::fprintf(stderr, "zarnock: --replay: cannot read \"%s\": %s\n", cl.replayFile.c_str(), why.c_str());
      return EXIT_BAD_INPUT;
    }
    return RunReplayed(cl.replayFile, text, opts.contentDir, cl);
  }

  // Every game is recorded: the board keeps the recordings of its games,
  // a window keeps the last game's, and --record writes the run's. The
  // board's games can be watched in the run.
  const bool recording = true;
  std::unique_ptr<zarnock::GameWatcher> watcher;
  // Before the engine, so that they outlive it: its teardown fires the
  // quitting event, which saves the recordings. (In the browser the page
  // takes them over with the engine.)
  std::unique_ptr<zarnock::OnlineAccount> online;
  std::unique_ptr<zarnock::GameRecorder> recorder;
  static bool recordLost = false;  // the --record file could not be written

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
  // Online scores: the server and name given here are kept for later runs.
  if (recording) {
    auto settings = zarnock::LoadOnlineScoresSettings(engine.DataDir());
    const auto before = settings;
    if (!cl.scoresServer.empty()) settings.server = cl.scoresServer == "off" ? "" : cl.scoresServer;
    if (settings.server != before.server) settings.playerId.clear(), settings.token.clear();
    if (!cl.scoresName.empty()) settings.name = cl.scoresName;
    if ((settings.server != before.server || settings.name != before.name) &&
        !zarnock::SaveOnlineScoresSettings(engine.DataDir(), settings))
      std::fprintf(stderr, "zarnock: cannot keep the online scores settings in the data folder\n");
#if defined(ZARNOCK_WEB_BROWSER)
    const bool serverChosen = false;  // the page's own origin
#else
    const bool serverChosen = true;
#endif
    // Also the boards of the scores screen and the settings' ONLINE card.
    online = std::make_unique<zarnock::OnlineAccount>(engine.DataDir(), settings, serverChosen);
  }
  if (recording) {
#if defined(ZARNOCK_PACKED_CONTENT_VERSION)
    const std::string content = opts.contentDir == ZARNOCK_DEFAULT_CONTENT ? std::string(ZARNOCK_CONTENT_VERSION)
                                                                           : zarnock::ContentVersion(opts.contentDir);
#else
    const std::string content = zarnock::ContentVersion(opts.contentDir);
#endif
    recorder = std::make_unique<zarnock::GameRecorder>(content, opts.touch, !cl.recordFile.empty());
    watcher = std::make_unique<zarnock::GameWatcher>(content);
    // At quit, before anything is torn down, so the last game's result is its last.
    // By value: in the browser the run's frame is gone when the page quits.
    engine.Quitting().Subscribe(platform::Callback::Lambda(
        [recorder = recorder.get(), online = online.get(), recordFile = cl.recordFile, headless = cl.headless] {
          recorder->Close();
          if (recorder->TakeGameEnded()) SendFinishedGame(*recorder, online);
          platform::SaveQueue::Wait();  // never under a save of the same file still on its way
          if (!recordFile.empty() && !platform::Files::WriteAtomic(recordFile, recorder->RunText())) recordLost = true;
          if (!headless && recorder->HasGame())
            platform::Files::WriteAtomic(platform::Files::DataPath(LAST_GAME_FILE),
                                         zarnock::FormatRecording(recorder->Game()));
        }));
  }
#if defined(ZARNOCK_WEB_BROWSER)
  // The page starts the engine in tasks of their own (app/BrowserLoop.cpp).
  const bool startNow = cl.headless;
#else
  const bool startNow = true;
#endif
  if (startNow) {
    engine.Start();
    if (StartFailed(engine)) return EXIT_CANNOT_START;
  }
  // A recording asked for and not written is a failed save like any other.
  auto recorded = [&](int status) {
    if (!recordLost) return status;
    std::fprintf(stderr, "zarnock: --record: cannot write \"%s\"\n", cl.recordFile.c_str());
    return status == EXIT_OK ? EXIT_NOT_SAVED : status;
  };
  if (cl.headless) return recorded(RunHeadless(engine, recorder.get(), watcher.get(), online.get(), cl));
#if defined(ZARNOCK_WEB_BROWSER)
  g_pageOnline = std::move(online);
  g_pageRecorder = std::move(recorder);
  g_pageWatcher = std::move(watcher);
  page = std::move(enginePtr);
  return EXIT_OK;
#else
  (void)page;
  return recorded(RunWindow(engine, recorder.get(), watcher.get(), online.get(), cl.recordFile));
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
  if (page) return zarnock::RunInBrowser(std::move(page), AfterPageFrame, BeforePageFrame);
#endif
  return status;
}
