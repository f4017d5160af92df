// The SDL input source on SDL's event queue alone (no display needed):
// device events become Input, a lost focus releases what was held, and
// window events are not the input source's to act on.

#include "platform/backends/sdl/SdlInputSource.h"

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/core/Input.h"
#include "platform/render/Screen.h"

using namespace platform;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;

namespace {
TestEngineOptions SdlInput() {
  TestEngineOptions o;
  o.backends.input = "sdl";
  return o;
}

void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

SDL_Event KeyEvent(SDL_Keycode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  return e;
}

SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}
}  // namespace

TEST(SdlInputSource, KeysTouchesAndALostFocusReachInput) {
  TestEngine t(SdlInput());
  Push(KeyEvent(SDLK_UP, true));
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 77;
  finger.tfinger.x = 0.25f;
  finger.tfinger.y = 0.25f;
  Push(finger);
  t.Frame();
  EXPECT_TRUE(Input::KeyHeld(Key::Up));
  const Pointer* touch = Input::FindPointer(0);
  ASSERT_NE(touch, nullptr);
  // Origin bottom-left, in the screen's pixels.
  EXPECT_FLOAT_EQ(touch->position.x, 0.25f * static_cast<float>(Screen::Width()));
  EXPECT_FLOAT_EQ(touch->position.y, 0.75f * static_cast<float>(Screen::Height()));
  EXPECT_TRUE(Input::MouseButtonHeld(0));

  // Releases made in another window never arrive; losing focus stands in.
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  t.Frame();
  EXPECT_FALSE(Input::KeyHeld(Key::Up));
  EXPECT_FALSE(Input::MouseButtonHeld(0));
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

TEST(SdlInputSource, ClosingAWindowIsTheWindowBackendsEventNotInput) {
  TestEngine t(SdlInput());
  Push(WindowEvent(SDL_WINDOWEVENT_CLOSE));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  t.Frame();
  EXPECT_FALSE(t.engine().QuitRequested());
}
