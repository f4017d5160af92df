/*
 * Queues injected input and, at each input step, turns it into the state the game polls: keys,
 * mouse buttons, pointers, wheel and text. The inject calls only append; InputState::ApplyQueued
 * then clears the last step's edges, passes the batch to the hook and applies it in order. Held
 * and Restore carry what is down over into a state as ordinary events. Everything shares one
 * global state without locks, so the calls belong on one thread.
 */
#include "platform/core/Input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/core/InputState.h"

namespace platform {

namespace {
constexpr int MAX_BUTTONS = 8;
constexpr size_t KEY_COUNT = static_cast<size_t>(Key::Count);

using EvType = InputEvent::Type;
using Ev = InputEvent;

struct State {
  std::array<bool, KEY_COUNT> keys{}, keysDown{}, keysUp{};
  std::array<bool, MAX_BUTTONS> buttons{};  // the real mouse's
  bool touchHoldsButton0 = false;           // the first touch is down
  Vec2 mouse;
  bool mouseSeen = false;
  float wheel = 0;
  std::vector<Pointer> pointers;
  std::vector<Ev> queue;
  std::string text, typed;  // queued, and applied by the last input step
  // The first changes as soon as the game asks, the second follows at the next input step.
  bool textWanted = false, textEntry = false;
};
State g;
// Kept outside State, so InputState::Reset leaves the hook installed.
InputStepHook* g_hook = nullptr;

// Names in Key order, as KeyName gives them.
constexpr const char* KEY_NAMES[] = {"",  "Up",    "Down", "Left", "Right", "W", "A", "S", "D", "Escape", "Enter",
                                     "Space", "F11", "Q", "E", "R", "P", "M", "Tab", "Backspace", "Shift"};
// A key added to the enum without a name here fails to compile.
static_assert(std::size(KEY_NAMES) == KEY_COUNT);

Pointer* Find(int id) {
  for (auto& p : g.pointers) if (p.id == id) return &p;
  return nullptr;
}

// Adds the pointer if it is new. The reference points into a vector, so it holds only until
// another pointer is added or erased.
Pointer& Touch(int id) {
  if (Pointer* p = Find(id)) return *p;
  Pointer p;
  p.id = id;
  g.pointers.push_back(p);
  return g.pointers.back();
}

// Folds all mouse buttons into pointer -1, pressed while any is down: with one button held, a
// second gives no new Down, and Up comes when the last is let go. Deltas add up within a step, so
// x going 10, 15, 12 gives 5 - 3 = 2.
void SyncMousePointer() {
  bool any = false;
  for (bool b : g.buttons) any = any || b;
  Pointer& m = Touch(-1);
  Vec2 old = m.position;
  m.position = g.mouse;
  m.delta += g.mouse - old;
  bool was = m.pressed;
  m.pressed = any;
  if (any && !was) { m.pressedThisFrame = true; m.phase = PointerPhase::Down; }
  else if (!any && was) { m.releasedThisFrame = true; m.phase = PointerPhase::Up; }
}

void ApplyOne(const Ev& e) {
  switch (e.type) {
    case EvType::Key: {
      auto i = static_cast<size_t>(e.key);
      if (i == 0 || i >= KEY_COUNT) break;
      // Edges need a change of state, so repeated downs of a held key count as one press. A down
      // and up in one step set both edges and leave the key not held.
      if (e.down && !g.keys[i]) g.keysDown[i] = true;
      if (!e.down && g.keys[i]) g.keysUp[i] = true;
      g.keys[i] = e.down;
      break;
    }
    case EvType::Button:
      if (e.index >= 0 && e.index < MAX_BUTTONS) g.buttons[e.index] = e.down;
      g.mouseSeen = true;
      SyncMousePointer();
      break;
    case EvType::Move:
      g.mouse = e.pos;
      g.mouseSeen = true;
      SyncMousePointer();
      break;
    case EvType::Wheel:
      g.wheel += e.wheel;
      break;
    case EvType::Touch: {
      Pointer& p = Touch(e.index);
      p.delta += e.pos - p.position;
      // The jump from the old position to where a finger lands is not a drag.
      if (e.phase == PointerPhase::Down) p.delta = {};
      p.position = e.pos;
      p.phase = e.phase;
      if (e.phase == PointerPhase::Down) { p.pressed = true; p.pressedThisFrame = true; }
      if (e.phase == PointerPhase::Up) { p.pressed = false; p.releasedThisFrame = true; }
      if (e.index == 0) {
        // The first touch also moves the mouse position and holds button
        // 0, beside (not instead of) the real mouse button; the mouse
        // pointer itself stays the real mouse's.
        g.mouse = e.pos;
        g.touchHoldsButton0 = p.pressed;
      }
      break;
    }
    case EvType::ReleaseAll:
      // Held keys and pointers get their release edges here, so code waiting for a release still
      // sees one.
      for (size_t i = 0; i < KEY_COUNT; ++i) {
        if (g.keys[i]) g.keysUp[i] = true;
        g.keys[i] = false;
      }
      g.buttons.fill(false);
      g.touchHoldsButton0 = false;
      for (auto& p : g.pointers) {
        if (p.pressed) { p.pressed = false; p.releasedThisFrame = true; p.phase = PointerPhase::Up; }
      }
      break;
  }
}

// A new frame's state: nothing pressed or released in it yet.
void ClearEdges() {
  g.keysDown.fill(false);
  g.keysUp.fill(false);
  g.wheel = 0;
  // Touches released last frame are gone; the rest start the frame unmoved.
  g.pointers.erase(std::remove_if(g.pointers.begin(), g.pointers.end(),
                                  [](const Pointer& p) { return p.id >= 0 && !p.pressed && p.releasedThisFrame; }),
                   g.pointers.end());
  for (auto& p : g.pointers) {
    p.pressedThisFrame = p.releasedThisFrame = false;
    p.delta = {};
    // A held pointer moves on; a released mouse hovers again.
    if (p.pressed || p.id < 0) p.phase = PointerPhase::Move;
  }
}

// Stable, so the touches keep their order behind the mouse.
void KeepMouseFirst() {
  std::stable_partition(g.pointers.begin(), g.pointers.end(), [](const Pointer& p) { return p.id == -1; });
}

}  // namespace

void InputState::Reset() { g = State(); }

void InputState::ApplyQueued() {
  // Cleared before the batch is applied, so the new edges last until the next step.
  ClearEdges();
  std::vector<Ev> queue;
  // The batch is taken out first, so events injected by the hook wait for the next step.
  queue.swap(g.queue);
  if (g_hook) g_hook->OnInputStep(queue);
  for (const Ev& e : queue) ApplyOne(e);
  KeepMouseFirst();
  g.typed.clear();
  // Text is readable for one step; the swap also leaves the queue empty for the next.
  g.typed.swap(g.text);
  g.textEntry = g.textWanted;
}

std::vector<InputEvent> Input::Held() {
  std::vector<InputEvent> held;
  if (g.mouseSeen) {
    const Pointer* m = Find(-1);
    Ev e;
    e.type = EvType::Move;
    // The first touch also moves g.mouse, so the mouse pointer's own position is preferred. Move
    // goes first, so the button events after it press at the right place.
    e.pos = m ? m->position : g.mouse;
    held.push_back(e);
  }
  for (int b = 0; b < MAX_BUTTONS; ++b)
    if (g.buttons[static_cast<size_t>(b)]) {
      Ev e;
      e.type = EvType::Button;
      e.index = b;
      e.down = true;
      held.push_back(e);
    }
  for (const Pointer& p : g.pointers)
    if (p.id >= 0 && p.pressed) {
      Ev e;
      e.type = EvType::Touch;
      e.index = p.id;
      e.phase = PointerPhase::Down;
      e.pos = p.position;
      held.push_back(e);
    }
  for (size_t i = 1; i < KEY_COUNT; ++i)
    if (g.keys[i]) {
      Ev e;
      e.type = EvType::Key;
      e.key = static_cast<Key>(i);
      e.down = true;
      held.push_back(e);
    }
  return held;
}

void Input::Restore(const std::vector<InputEvent>& held) {
  for (const Ev& e : held) ApplyOne(e);
  // Clearing after the replay leaves the keys held but not newly pressed: with W down, KeyHeld is
  // true and KeyPressed false. State already set is added to, not reset.
  ClearEdges();
  KeepMouseFirst();
}

bool Input::KeyHeld(Key key) {
  auto i = static_cast<size_t>(key);
  return i < KEY_COUNT && g.keys[i];
}
bool Input::KeyPressed(Key key) {
  auto i = static_cast<size_t>(key);
  return i < KEY_COUNT && g.keysDown[i];
}
bool Input::KeyReleased(Key key) {
  auto i = static_cast<size_t>(key);
  return i < KEY_COUNT && g.keysUp[i];
}
bool Input::MouseButtonHeld(int button) {
  if (button == 0 && g.touchHoldsButton0) return true;
  return button >= 0 && button < MAX_BUTTONS && g.buttons[button];
}
Vec2 Input::MousePosition() { return g.mouse; }
float Input::MouseWheel() { return g.wheel; }
const std::vector<Pointer>& Input::Pointers() { return g.pointers; }
const Pointer* Input::FindPointer(int id) { return Find(id); }

// Ignores case and takes aliases: "ESC" and "escape" give the same key. An unknown name gives
// Key::None.
Key Input::KeyFromName(std::string_view name) {
  static const std::pair<const char*, Key> NAMES[] = {
      {"up", Key::Up}, {"down", Key::Down}, {"left", Key::Left}, {"right", Key::Right}, {"w", Key::W},
      {"a", Key::A}, {"s", Key::S}, {"d", Key::D}, {"escape", Key::Escape}, {"esc", Key::Escape},
      {"enter", Key::Enter}, {"return", Key::Enter}, {"space", Key::Space}, {"f11", Key::F11}, {"q", Key::Q},
      {"e", Key::E}, {"r", Key::R}, {"p", Key::P}, {"m", Key::M}, {"tab", Key::Tab}, {"backspace", Key::Backspace},
      {"shift", Key::Shift}};
  std::string lower;
  for (char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (const auto& [n, k] : NAMES) if (lower == n) return k;
  return Key::None;
}

const char* Input::KeyName(Key key) {
  auto i = static_cast<size_t>(key);
  return i < KEY_COUNT ? KEY_NAMES[i] : "";
}

void Input::SetStepHook(InputStepHook* hook) { g_hook = hook; }
InputStepHook* Input::StepHook() { return g_hook; }

void Input::InjectKey(Key key, bool down) { g.queue.push_back({EvType::Key, key, 0, down}); }
// The button number is not checked here; one out of range is ignored when the event is applied.
void Input::InjectMouseButton(int button, bool down) { g.queue.push_back({EvType::Button, Key::None, button, down}); }
void Input::InjectMouseMove(Vec2 position) {
  Ev e{EvType::Move};
  e.pos = position;
  g.queue.push_back(e);
}
void Input::InjectWheel(float delta) {
  Ev e{EvType::Wheel};
  e.wheel = delta;
  g.queue.push_back(e);
}
void Input::InjectTouch(int id, PointerPhase phase, Vec2 position) {
  Ev e{EvType::Touch};
  e.index = id;
  e.phase = phase;
  e.pos = position;
  g.queue.push_back(e);
}
// Queued like other events, so it releases what was pressed before it and leaves later presses
// alone.
void Input::ReleaseAll() { g.queue.push_back({EvType::ReleaseAll}); }

void Input::InjectText(std::string_view utf8) {
  // A bounded step: a paste of a book is not a name.
  constexpr size_t MAX_TEXT = 4096;
  // Text that does not fit is dropped whole, which never cuts a UTF-8 character: with 4000 bytes
  // waiting, 100 more are refused, yet 96 would fit.
  if (g.textWanted && g.text.size() + utf8.size() <= MAX_TEXT) g.text.append(utf8);
}
const std::string& Input::TextTyped() { return g.typed; }
void Input::WantTextEntry(bool on) {
  g.textWanted = on;
  // Text still waiting is discarded, but what the last step delivered stays readable until the
  // next.
  if (!on) g.text.clear();
}
bool Input::TextEntryWanted() { return g.textWanted; }
bool Input::TextEntry() { return g.textEntry; }

}  // namespace platform
