/*
 * Opens the desktop window with its renderer and keeps it in step with Screen, Presence and
 * Engine. Open starts SDL's video, makes window and renderer and registers for events; if a step
 * fails it returns null with a reason, and the destructor undoes what had been started. PollEvents
 * pumps the events, which OnSdlEvent handles, then applies the full screen and sleep settings.
 * UpdateSize passes the size in pixels to Screen.
 */
#include "platform/backends/sdl/SdlWindow.h"

#include <cstdlib>
#include <cstring>

#include "platform/core/Presence.h"
#include "platform/core/Backends.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Screen.h"

namespace platform {

namespace {
std::unique_ptr<WindowBackend> MakeWindow(BackendContext& context) {
  const EngineOptions& o = context.engine.Options();
  return SdlWindow::Open(o.width, o.height, context.error);
}
}  // namespace

ZK_BACKEND(WindowBackend, "sdl", &MakeWindow);

std::unique_ptr<SdlWindow> SdlWindow::Open(int width, int height, std::string& error) {
  // Touches arrive as touches only; the input source feeds the mouse itself.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // SDL turns the screen saver off by default when video starts; this leaves it on until
  // ApplyWindowState decides, and has to be set before SDL_InitSubSystem.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display available (") + SDL_GetError() + ")";
    return nullptr;
  }
  w->_videoStarted = true;
  // With no display SDL falls back to drivers that draw nowhere; a window
  // there would run unseen. Use them only when asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  // With SDL_VIDEODRIVER unset or empty, a driver named dummy is refused; with
  // SDL_VIDEODRIVER=dummy it is accepted.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && (!asked || !*asked) &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "evdev") == 0)) {
    error = "no display available (set DISPLAY or WAYLAND_DISPLAY)";
    return nullptr;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#if defined(__EMSCRIPTEN__)
  // A page draws with WebGL only: a window made for it at once spares the
  // renderer making the canvas's window again (a slow phone's start-up
  // task pays for each).
  flags |= SDL_WINDOW_OPENGL;
#endif
  w->_window = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!w->_window) {
    error = std::string("no display available: cannot open a window (") + SDL_GetError() + ")";
    return nullptr;
  }
  // No vsync: the frame loop paces itself to the target frame rate.
  w->_renderer = SDL_CreateRenderer(w->_window, -1, SDL_RENDERER_ACCELERATED);
  if (!w->_renderer) w->_renderer = SDL_CreateRenderer(w->_window, -1, SDL_RENDERER_SOFTWARE);
  if (!w->_renderer) {
    error = std::string("no display available: cannot draw in a window (") + SDL_GetError() + ")";
    return nullptr;
  }
  // Only a whole non-negative number counts: 120 is taken, while an empty value, 12x or -1 leaves
  // _closeAfterFrames as it was.
  if (const char* n = std::getenv("ZARNOCK_CLOSE_AFTER_FRAMES")) {
    char* end = nullptr;
    long v = std::strtol(n, &end, 10);
    if (end != n && *end == '\0' && v >= 0) w->_closeAfterFrames = v;
  }
  w->UpdateSize();
  SdlEvents::AddListener(w.get());
  w->_listening = true;
  return w;
}

// Runs in the reverse order of Open, also for a half-opened window, so each step tests whether its
// part exists. The renderer goes before the window it draws in.
SdlWindow::~SdlWindow() {
  if (_listening) SdlEvents::RemoveListener(this);
  if (_renderer) SDL_DestroyRenderer(_renderer);
  if (_window) SDL_DestroyWindow(_window);
  if (_videoStarted) SdlEvents::QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::UpdateSize() {
  int w = 1, h = 1;
  SDL_GetWindowSize(_window, &w, &h);
  // On a high-DPI display the renderer can have more pixels than the window has units, say 1600 x
  // 1200 for 800 x 600, so its size is preferred and the window's is the fallback.
  if (SDL_GetRendererOutputSize(_renderer, &_pixelWidth, &_pixelHeight) != 0) {
    _pixelWidth = w;
    _pixelHeight = h;
  }
  Screen::SetSize(_pixelWidth, _pixelHeight);
}

void SdlWindow::ApplyWindowState() {
  int sleep = Time::SleepTimeout();
  // _sleepApplied makes the first call apply the setting whatever _appliedSleep holds; later calls
  // reach SDL only on a change.
  if (!_sleepApplied || sleep != _appliedSleep) {
    if (sleep == Time::NEVER_SLEEP) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
    _appliedSleep = sleep;
    _sleepApplied = true;
  }
  bool wanted = Screen::FullScreen();
  if (wanted != _fullScreen) {
    if (SDL_SetWindowFullscreen(_window, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
      _fullScreen = wanted;
    } else {
      Log::Warning(std::string("window: cannot change full screen (") + SDL_GetError() + ")");
      // Puts the old state back in Screen; otherwise the wish would still differ and the switch
      // would be tried again at each poll.
      Screen::SetFullScreen(_fullScreen);
    }
    UpdateSize();
  }
}

void SdlWindow::PollEvents() {
  SdlEvents::Pump();
  // Comes after the events, so a full screen change asked for while they are handled takes effect
  // in this call.
  ApplyWindowState();
}

void SdlWindow::OnSdlEvent(const SDL_Event& e) {
  if (e.type == SDL_QUIT) {
    if (Engine* engine = Engine::Current()) engine->RequestQuit();
    return;
  }
  if (e.type != SDL_WINDOWEVENT) return;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      // Needed beside SDL_QUIT, because the close event that FramePresented pushes comes without
      // one.
      if (Engine* engine = Engine::Current()) engine->RequestQuit();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      UpdateSize();
      break;
    // Whether the player is with the game (the game pauses, the sound goes).
    case SDL_WINDOWEVENT_FOCUS_LOST: Presence::SetFocused(false); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: Presence::SetFocused(true); break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: Presence::SetVisible(false); break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN: Presence::SetVisible(true); break;
    default:
      break;
  }
}

void SdlWindow::FramePresented() {
  ++_frames;
  // The equality pushes the event once: with a limit of 3, when _frames reaches 3. Going through
  // the event queue ends the run the same way as closing the window by hand.
  if (_closeAfterFrames >= 0 && _frames == _closeAfterFrames) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(_window);
    SDL_PushEvent(&close);
  }
}

}  // namespace platform
