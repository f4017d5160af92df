/*
 * Translates SDL's keyboard, text, mouse, wheel and touch events into Input's injected ones, with
 * positions in drawable pixels from the bottom-left corner. Open starts SDL's events and registers
 * the object as a listener; Poll pumps the shared queue, which hands each event to OnSdlEvent.
 * Another backend's pump delivers events here too, so OnSdlEvent can run outside Poll. Fingers
 * hold small touch ids from their press to their release or until focus is lost.
 */
#include "platform/backends/sdl/SdlInputSource.h"

#include <algorithm>

#include "platform/core/Backends.h"
#include "platform/core/Input.h"
#include "platform/render/Screen.h"

namespace platform {

namespace {

std::unique_ptr<InputSource> MakeInput(BackendContext& context) { return SdlInputSource::Open(context.error); }

// Matches keycodes, which follow the keyboard layout, not physical positions. Keys not listed
// become None, which OnSdlEvent drops.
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
    case SDLK_LSHIFT: case SDLK_RSHIFT: return Key::Shift;
    default: return Key::None;
  }
}

// SDL numbers the middle button before the right one; here right is 1 and middle 2. Other buttons
// give -1 and are ignored.
int ButtonFromSdl(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

}  // namespace

ZK_BACKEND(InputSource, "sdl", &MakeInput);

std::unique_ptr<SdlInputSource> SdlInputSource::Open(std::string& error) {
  std::unique_ptr<SdlInputSource> s(new SdlInputSource());
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    error = std::string("no input events (") + SDL_GetError() + ")";
    return nullptr;
  }
  // Set only once the subsystem has started, so that the destructor stops only what was started.
  s->_eventsStarted = true;
  SdlEvents::AddListener(s.get());
  return s;
}

SdlInputSource::~SdlInputSource() {
  // Unregistering comes first, so no later pump can call into a destroyed object.
  SdlEvents::RemoveListener(this);
  if (_eventsStarted) SdlEvents::QuitSubSystem(SDL_INIT_EVENTS);
}

void SdlInputSource::Poll() {
#if !defined(__EMSCRIPTEN__)
  // Typed text only while a text field has the keyboard (SDL starts with
  // it on; on a touch screen it also brings up the on-screen keyboard). In
  // the browser the page's own text box takes the typing instead.
  if (Input::TextEntryWanted() != _typing || !_typingSet) {
    _typing = Input::TextEntryWanted();
    _typingSet = true;
    if (_typing) SDL_StartTextInput();
    else SDL_StopTextInput();
  }
#endif
  SdlEvents::Pump();
}

// With an 800 x 600 window and a 1600 x 1200 drawable, point (100, 50) becomes (200, 1100): scaled
// by 2, then y flipped. An unknown window falls back to a scale of 1, and max(1, ...) prevents a
// division by zero.
Vec2 SdlInputSource::WindowToPixels(uint32_t windowId, float x, float y) {
  // Screen holds the drawable size in pixels, which differs from the
  // window's size in points on high-density displays.
  int ww = Screen::Width(), wh = Screen::Height();
  if (SDL_Window* w = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(w, &ww, &wh);
  float sx = static_cast<float>(Screen::Width()) / static_cast<float>(std::max(1, ww));
  float sy = static_cast<float>(Screen::Height()) / static_cast<float>(std::max(1, wh));
  return {x * sx, static_cast<float>(Screen::Height()) - y * sy};
}

// Looks for the finger in the whole table before taking the lowest free slot, so a known finger
// keeps its id. Returns -1 when the table is full, or for an unknown finger without `create`, such
// as one still moving after a focus loss cleared the table.
int SdlInputSource::TouchId(SDL_FingerID finger, bool create) {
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

void SdlInputSource::OnSdlEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys and fingers released while another window has focus never
        // reach us; their touch ids are free again too.
        Input::ReleaseAll();
        _fingerUsed.fill(false);
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is dropped, so a held key counts as one press and F11 does not keep toggling.
      if (e.key.repeat) break;
      Key k = KeyFromSdl(e.key.keysym.sym);
      if (k == Key::None) break;
      bool down = e.type == SDL_KEYDOWN;
      if (k == Key::F11 && down) Screen::SetFullScreen(!Screen::FullScreen());
      Input::InjectKey(k, down);
      break;
    }
    case SDL_TEXTINPUT:
      Input::InjectText(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      // SDL also reports touches as mouse events; taking those would count each touch twice.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      Input::InjectMouseMove(WindowToPixels(e.motion.windowID, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      int b = ButtonFromSdl(e.button.button);
      if (b < 0) break;
      // The position goes in first, so the button change happens where the click was made.
      Input::InjectMouseMove(WindowToPixels(e.button.windowID, static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      Input::InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      float y = e.wheel.preciseY;
      // A flipped wheel reports reversed values; negating them gives both settings the same sign.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      Input::InjectWheel(y);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int id = TouchId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      // Finger positions are fractions of the window from the top left: (0.25, 0.25) on 1600 x
      // 1200 becomes (400, 900).
      Vec2 p{e.tfinger.x * static_cast<float>(Screen::Width()), (1.0f - e.tfinger.y) * static_cast<float>(Screen::Height())};
      PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                           : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                    : PointerPhase::Move;
      Input::InjectTouch(id, phase, p);
      // The id is freed only after the Up is injected; the next finger may then reuse it.
      if (e.type == SDL_FINGERUP) _fingerUsed[id] = false;
      break;
    }
    default:
      break;
  }
}

}  // namespace platform
