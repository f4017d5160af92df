/*
 * Runs the game in an SDL window. Open brings up video, window, renderer and painter in that
 * order, and the destructor takes down whatever part of that was reached. PollEvents drains the
 * event queue through HandleEvent and only then applies the full-screen and sleep settings, so an
 * F11 press takes effect within the same call. Window units and renderer pixels are kept side by
 * side; UpdateSize refreshes both, and mouse, touch and painting code rely on them being current.
 */
#include "platform/backends/sdl/SdlWindowBackend.h"

#include <cstdlib>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Screen.h"

namespace platform {

namespace {

// Key codes follow the keyboard layout, so Key::W is the key that types w, wherever it sits. Codes
// without a case become Key::None, which HandleEvent drops.
Key KeyFromSdl(SDL_Keycode k) {
  switch (k) {
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_w: return Key::W;
    case SDLK_a: return Key::A;
    case SDLK_s: return Key::S;
    case SDLK_d: return Key::D;
    case SDLK_q: return Key::Q;
    case SDLK_e: return Key::E;
    case SDLK_r: return Key::R;
    case SDLK_p: return Key::P;
    case SDLK_m: return Key::M;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_SPACE: return Key::Space;
    case SDLK_F11: return Key::F11;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    default: return Key::None;
  }
}

// SDL numbers the middle button 2 and the right one 3, so the order has to be mapped rather than
// shifted by one. Extra buttons give -1 and are ignored.
int ButtonFromSdl(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

}  // namespace

// From its creation on, `b` owns each piece, so an early return releases what was already opened.
// The SDL error text is copied into `error` before that cleanup runs.
std::unique_ptr<SdlWindowBackend> SdlWindowBackend::Open(int width, int height, std::string& error) {
  // Touches arrive as touches only; the backend feeds the mouse itself.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  std::unique_ptr<SdlWindowBackend> b(new SdlWindowBackend());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display available (") + SDL_GetError() + ")";
    return nullptr;
  }
  // Set only once the subsystems have started, so that the destructor does not quit ones that
  // never did.
  b->_videoStarted = true;
  // With no display SDL falls back to drivers that draw nowhere; a window
  // there would run unseen. Use them only when asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  // An empty SDL_VIDEODRIVER counts as not asked for.
  if (driver && (!asked || !*asked) &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "evdev") == 0)) {
    error = "no display available (set DISPLAY or WAYLAND_DISPLAY)";
    return nullptr;
  }
  b->_window = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!b->_window) {
    error = std::string("no display available: cannot open a window (") + SDL_GetError() + ")";
    return nullptr;
  }
  // No vsync: the frame loop paces itself to the target frame rate.
  b->_renderer = SDL_CreateRenderer(b->_window, -1, SDL_RENDERER_ACCELERATED);
  if (!b->_renderer) b->_renderer = SDL_CreateRenderer(b->_window, -1, SDL_RENDERER_SOFTWARE);
  if (!b->_renderer) {
    error = std::string("no display available: cannot draw in a window (") + SDL_GetError() + ")";
    return nullptr;
  }
  b->_painter = std::make_unique<SdlPainter>(b->_renderer);
  if (const char* n = std::getenv("ZARNOCK_CLOSE_AFTER_FRAMES")) {
    char* end = nullptr;
    long v = std::strtol(n, &end, 10);
    // Only a whole non-negative number is taken: "12x", "-3" or an empty value leaves -1, which
    // keeps the hook off.
    if (end != n && *end == '\0' && v >= 0) b->_closeAfterFrames = v;
  }
  // Gives Screen its real pixel size before the first poll; on a high-density display it can
  // differ from the width and height asked for.
  b->UpdateSize();
  return b;
}

// Goes in reverse order of creation, because the painter uses the renderer and the renderer draws
// into the window. The checks cover an Open that stopped halfway.
SdlWindowBackend::~SdlWindowBackend() {
  _painter.reset();
  if (_renderer) SDL_DestroyRenderer(_renderer);
  if (_window) SDL_DestroyWindow(_window);
  if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindowBackend::UpdateSize() {
  SDL_GetWindowSize(_window, &_windowWidth, &_windowHeight);
  // If the output size cannot be read, one window unit is taken as one pixel.
  if (SDL_GetRendererOutputSize(_renderer, &_pixelWidth, &_pixelHeight) != 0) {
    _pixelWidth = _windowWidth;
    _pixelHeight = _windowHeight;
  }
  Screen::SetSize(_pixelWidth, _pixelHeight);
}

// Scales window units to pixels and flips y. In an 800x600 window with 1600x1200 pixels, (100, 50)
// becomes (200, 1200 - 100) = (200, 1100). The max keeps a zero-sized window from dividing by
// zero.
Vec2 SdlWindowBackend::WindowToPixels(float x, float y) const {
  float sx = static_cast<float>(_pixelWidth) / static_cast<float>(std::max(1, _windowWidth));
  float sy = static_cast<float>(_pixelHeight) / static_cast<float>(std::max(1, _windowHeight));
  return {x * sx, static_cast<float>(_pixelHeight) - y * sy};
}

// Ids are slot numbers, and a new finger takes the lowest free one: with fingers on 0 and 1,
// lifting the first lets the next finger become 0 while the other stays 1. When all slots are
// taken the result is -1 and the finger is ignored.
int SdlWindowBackend::TouchId(SDL_FingerID finger, bool create) {
  for (int i = 0; i < MAX_TOUCHES; ++i)
    if (_fingerUsed[i] && _fingers[i] == finger) return i;
  if (!create) return -1;
  for (int i = 0; i < MAX_TOUCHES; ++i) {
    if (!_fingerUsed[i]) {
      _fingerUsed[i] = true;
      _fingers[i] = finger;
      return i;
    }
  }
  return -1;
}

void SdlWindowBackend::ApplyWindowState() {
  int sleep = Time::SleepTimeout();
  // Without the flag, a first timeout equal to the initial _appliedSleep of 0 would never be
  // applied.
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
      // Puts the request back to the real state; otherwise the failed change would be tried and
      // logged again on every poll.
      Screen::SetFullScreen(_fullScreen);
    }
    UpdateSize();
  }
}

void SdlWindowBackend::PollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  ApplyWindowState();
}

void SdlWindowBackend::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      if (Engine* engine = Engine::Current()) engine->RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          if (Engine* engine = Engine::Current()) engine->RequestQuit();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          UpdateSize();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys and fingers released while another window has focus never
          // reach us; their touch ids are free again too.
          Input::ReleaseAll();
          // A finger still held down at this point is ignored until its next down event, since its
          // moves cannot claim a slot.
          _fingerUsed.fill(false);
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is dropped, so holding a key reaches Input as a single press.
      if (e.key.repeat) break;
      Key k = KeyFromSdl(e.key.keysym.sym);
      if (k == Key::None) break;
      bool down = e.type == SDL_KEYDOWN;
      // Only the request changes here; ApplyWindowState does the switch after the queue is empty,
      // so two presses in one poll cancel out.
      if (k == Key::F11 && down) Screen::SetFullScreen(!Screen::FullScreen());
      Input::InjectKey(k, down);
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      Input::InjectMouseMove(WindowToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      int b = ButtonFromSdl(e.button.button);
      if (b < 0) break;
      // The move goes first so that the button change happens at the click's own position.
      Input::InjectMouseMove(WindowToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      Input::InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      float y = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      Input::InjectWheel(y);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Only a down event may claim a slot; moves and lifts of unknown fingers are dropped.
      int id = TouchId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      // SDL gives finger positions as fractions of the window with y down: (0.25, 0.75) on
      // 1600x1200 pixels becomes (400, 300).
      Vec2 p{e.tfinger.x * static_cast<float>(_pixelWidth), (1.0f - e.tfinger.y) * static_cast<float>(_pixelHeight)};
      PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                           : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                    : PointerPhase::Move;
      Input::InjectTouch(id, phase, p);
      // Freed only after the Up has been sent under this id.
      if (e.type == SDL_FINGERUP) _fingerUsed[id] = false;
      break;
    }
    default:
      break;
  }
}

void SdlWindowBackend::Present(const DrawList& list, const RenderView& view, const std::string& screenshotPath) {
  _painter->Paint(list, view, _pixelWidth, _pixelHeight);
  if (!screenshotPath.empty() && _painter->ReadPixels(_shot, _pixelWidth, _pixelHeight)) _shot.WritePng(screenshotPath);
  SDL_RenderPresent(_renderer);
  ++_frames;
  // Testing for equality posts the request once, as _frames keeps counting. It waits in the queue
  // until a later PollEvents.
  if (_closeAfterFrames >= 0 && _frames == _closeAfterFrames) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(_window);
    SDL_PushEvent(&close);
  }
}

bool SdlWindowBackend::ReadBack(Picture& out) {
  if (_shot.width == 0) return false;
  out = _shot;
  return true;
}

}  // namespace platform
