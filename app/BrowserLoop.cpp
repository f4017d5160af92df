#include "BrowserLoop.h"

#if defined(ZARNOCK_WEB_BROWSER)

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Presence.h"
#include "platform/core/Engine.h"
#include "platform/core/Files.h"
#include "platform/core/Haptics.h"
#include "platform/core/Object.h"
#include "platform/core/RunReport.h"
#include "platform/render/AdaptiveResolution.h"
#include "platform/render/Screen.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIRect.h"

namespace zarnock {

namespace {

std::unique_ptr<platform::Engine> g_engine;
void (*g_afterFrame)() = nullptr;
double (*g_beforeFrame)(double) = nullptr;
double g_lastMs = -1;  // the previous frame's start; < 0 restarts the clock
bool g_dataChanged = false;
bool g_hidden = false;  // the tab is hidden: no frames, no game time
bool g_firstFrameDone = false;

// The start runs in animation frames of its own, so that no task of the
// page is long: the content (the engine's start) in one, the first scene's
// load in the next (a frame that renders nothing), and only then the first
// frame drawn. Both of those frames have no time gap to catch up on.
enum class StartStage { Content, FirstScene, Running };
StartStage g_stage = StartStage::Content;

// The CPU time of the latest frames, for the page's figures.
constexpr size_t FRAME_SAMPLES = 600;
std::array<float, FRAME_SAMPLES> g_frameMs{};
size_t g_frameSamples = 0;

// The backing store's pixels per CSS pixel: at most the device's ratio (and
// 2, where a 3x phone's extra fill buys little to see), lowered while frames
// come late, never below the CSS size.
std::optional<platform::AdaptiveResolution> g_resolution;

EM_JS(double, PageHighestPixelRatio, (), {
  var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
  return Math.min(ratio, 2.0);
});
// web/library.js reads the ratio when SDL sizes the canvas: a resize makes
// it do so now.
EM_JS(void, PageSetPixelRatio, (double ratio), {
  Module.zarnockPixelRatio = ratio;
  window.dispatchEvent(new Event('resize'));
});

// The page's side (web/shell.html, web/data.js); each call is optional.
EM_JS(void, PageSyncData, (), { if (Module.zarnockSyncData) Module.zarnockSyncData(); });
EM_JS(void, PageVisibility, (int hidden), { if (Module.zarnockVisibility) Module.zarnockVisibility(hidden); });
EM_JS(void, PageStarted, (), { if (Module.zarnockStarted) Module.zarnockStarted(); });
EM_JS(void, PageFirstFrame, (), { if (Module.zarnockFirstFrame) Module.zarnockFirstFrame(); });
EM_JS(void, PageEnded, (), { if (Module.zarnockEnded) Module.zarnockEnded(); });
// Browsers without the vibration API (desktops, some phones) just do nothing.
EM_JS(void, PageVibrate, (int ms), {
  if (typeof navigator != 'undefined' && navigator.vibrate) navigator.vibrate(ms);
});

// Writes the data folder back to IndexedDB (the page queues overlapping syncs).
void SyncData() { PageSyncData(); }

void RunOneFrame() {
  double now = emscripten_get_now();
  double dt = g_lastMs < 0 ? 0.0 : (now - g_lastMs) / 1000.0;
  if (g_lastMs >= 0 && g_resolution && g_resolution->OnFrame(dt)) PageSetPixelRatio(g_resolution->Scale());
  g_lastMs = now;
  if (g_beforeFrame) dt = g_beforeFrame(dt);
  g_engine->RunFrame(dt);
  if (g_afterFrame && !g_engine->HasShutDown()) g_afterFrame();
  g_frameMs[g_frameSamples++ % FRAME_SAMPLES] = static_cast<float>(emscripten_get_now() - now);
  if (!g_firstFrameDone && g_stage == StartStage::Running) {
    g_firstFrameDone = true;
    PageStarted();
    PageFirstFrame();
  }
  if (g_dataChanged) {
    g_dataChanged = false;
    SyncData();
  }
  if (g_engine->HasShutDown()) {
    // Nothing to return to in a page: stop cleanly and let the page offer a restart.
    emscripten_cancel_main_loop();
    g_engine.reset();
    SyncData();
    PageEnded();
  }
}

// The sounds still to be made are made between frames, one short task (a
// few milliseconds) after each frame, so neither a frame nor the page's
// input waits for a long track, and the frames keep most of the time.
constexpr double SYNTHESIS_SLICE_SECONDS = 0.006;
bool g_synthesisQueued = false;

void SynthesiseSlice(void*) {
  g_synthesisQueued = false;
  if (g_engine) platform::AudioClip::SynthesiseSome(SYNTHESIS_SLICE_SECONDS);
}

// False once the page's start has failed (the page offers a restart).
bool StartStep() {
  if (g_stage == StartStage::Content) {
    g_engine->Start();
    if (!g_engine->StartError().empty()) {
      std::fprintf(stderr, "zarnock: cannot start: %s\n", g_engine->StartError().c_str());
      emscripten_cancel_main_loop();
      g_engine.reset();
      PageEnded();
      return false;
    }
    g_stage = StartStage::FirstScene;
  } else {
    g_engine->SetRenderEveryFrame(false);
    RunOneFrame();
    if (g_engine) g_engine->SetRenderEveryFrame(true);
    g_lastMs = -1;
    g_stage = StartStage::Running;
  }
  return true;
}

void Frame() {
  // Browsers give hidden tabs few or no animation frames; none of them runs
  // the game, so no game time passes until the tab shows again.
  if (g_hidden || !g_engine) return;
  if (g_stage != StartStage::Running) {
    StartStep();
    return;
  }
  RunOneFrame();
  if (!g_synthesisQueued && platform::AudioClip::SynthesisPending()) {
    g_synthesisQueued = true;
    emscripten_async_call(SynthesiseSlice, nullptr, 0);
  }
}

// A hidden tab counts as the player away: one more frame lets a game in play
// pause (and silence its effects); then no frames run and the page suspends
// its audio. When the tab shows again the clock restarts, so the first frame
// back has no time gap to catch up on, and the game waits paused.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  platform::Presence::SetVisible(!e->hidden);
  if (e->hidden) {
    if (!g_hidden && g_engine && g_stage == StartStage::Running) RunOneFrame();
    g_hidden = true;
    if (g_dataChanged) {
      g_dataChanged = false;
      SyncData();
    }
  } else {
    g_hidden = false;
    g_lastMs = -1;
    if (g_resolution) g_resolution->Restart();
  }
  PageVisibility(e->hidden);
  return EM_FALSE;
}

}  // namespace

// The game's state for the page (and its tests) as JSON: the run summary,
// the ship's position and heading, and the frame time figures.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zarnock_page_state() {
  static std::string text;
  nlohmann::ordered_json j = platform::RunReport::Build();
  if (g_engine) {
    if (platform::Object* ship = g_engine->FindObject("Ship")) {
      platform::Vec3 p = ship->Position();
      j["ship"] = {{"x", p.x}, {"y", p.y}, {"angle", ship->ZAngle()}};
    }
  }
  j["screen"] = {{"w", platform::Screen::Width()}, {"h", platform::Screen::Height()}};
  if (g_resolution) j["renderScale"] = g_resolution->Scale();
  size_t n = std::min(g_frameSamples, FRAME_SAMPLES);
  if (n > 0) {
    std::array<float, FRAME_SAMPLES> sorted = g_frameMs;
    std::sort(sorted.begin(), sorted.begin() + static_cast<long>(n));
    j["frameMs"] = {{"samples", n}, {"p50", sorted[n / 2]}, {"p95", sorted[std::min(n - 1, n * 95 / 100)]},
                    {"p99", sorted[std::min(n - 1, n * 99 / 100)]}, {"max", sorted[n - 1]}};
  }
  text = j.dump();
  return text.c_str();
}

// Where the named UI element is on the canvas, in backing-store pixels from
// the top left, as {"x","y","w","h","active"} (and "text" for a label);
// "null" when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zarnock_page_rect(const char* name) {
  static std::string text;
  text = "null";
  platform::Object* o = g_engine && name ? g_engine->FindObject(name) : nullptr;
  platform::UIRect* rect = o ? o->Find<platform::UIRect>() : nullptr;
  if (!rect) return text.c_str();
  platform::Vec3 c[4];
  rect->GetWorldCorners(c);
  float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
  for (const auto& p : c) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  auto height = static_cast<float>(platform::Screen::Height());
  nlohmann::ordered_json j = {{"x", minX}, {"y", height - maxY}, {"w", maxX - minX}, {"h", maxY - minY},
                              {"active", o->ActiveInTree()}};
  if (const auto* label = o->Find<platform::Label>()) j["text"] = label->Text();
  text = j.dump();
  return text.c_str();
}

// Starts a new window of frame time samples (for measuring one stretch).
extern "C" EMSCRIPTEN_KEEPALIVE void zarnock_page_reset_frame_times() { g_frameSamples = 0; }

int RunInBrowser(std::unique_ptr<platform::Engine> engine, void (*afterFrame)(), double (*beforeFrame)(double)) {
  g_engine = std::move(engine);
  g_afterFrame = afterFrame;
  g_beforeFrame = beforeFrame;
  g_resolution.emplace(1.0f, static_cast<float>(PageHighestPixelRatio()));
  platform::Files::SetChangeHook([] { g_dataChanged = true; });
  platform::Haptics::SetSink([](int ms) { PageVibrate(ms); });
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  // 0: one frame per animation frame; true: main does not return to its caller.
  emscripten_set_main_loop(Frame, 0, true);
  return 0;
}

}  // namespace zarnock

#endif
