#pragma once
// Input state: keys held, mouse buttons held, pointers with ids and phases.
// Backends (the SDL window, the headless input script, tests) feed it
// through the Inject calls; the frame loop's step 4 applies what was
// injected since the last frame.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

enum class Key : uint16_t {
  None = 0, Up, Down, Left, Right, W, A, S, D, Escape, Enter, Space, F11,
  Q, E, R, P, M, Tab, Backspace, Shift, Count
};

enum class PointerPhase : uint8_t { Down, Move, Up };

/// One injected input event, as the frame loop's input step applies it.
struct InputEvent {
  enum class Type : uint8_t { Key, Button, Move, Wheel, Touch, ReleaseAll };
  Type type = Type::Key;
  Key key = Key::None;  // Key
  int index = 0;        // Button: mouse button; Touch: touch id
  bool down = false;    // Key, Button
  PointerPhase phase = PointerPhase::Move;  // Touch
  Vec2 pos;             // Move, Touch: screen pixels, origin bottom-left
  float wheel = 0;      // Wheel
};

/// Sees the events of every input step (frame loop step 4, also when there
/// are none) just before they are applied, and may change them: a recorder
/// copies them, a replay puts its own in their place.
class InputStepHook {
 public:
  virtual ~InputStepHook() = default;
  virtual void OnInputStep(std::vector<InputEvent>& events) = 0;
};

struct Pointer {
  int id = -1;          // touches 0, 1, ...; the mouse -1
  Vec2 position;        // screen pixels, origin bottom-left
  Vec2 delta;           // movement during the last frame
  PointerPhase phase = PointerPhase::Move;
  bool pressed = false;
  bool pressedThisFrame = false;
  bool releasedThisFrame = false;
};

class Input {
 public:
  static bool KeyHeld(Key key);
  static bool KeyPressed(Key key);  // pressed during the last input step
  static bool KeyReleased(Key key);
  static bool MouseButtonHeld(int button);
  static Vec2 MousePosition();
  static float MouseWheel();  // wheel movement during the last input step
  /// Pointers known this frame (mouse first when it has moved or is pressed).
  static const std::vector<Pointer>& Pointers();
  static const Pointer* FindPointer(int id);

  /// Parses "Up", "Enter", "W", ... (case-insensitive); Key::None if unknown.
  static Key KeyFromName(std::string_view name);
  /// The name KeyFromName reads back ("Up", "Enter", ...); "" for Key::None.
  static const char* KeyName(Key key);

  /// What is held now, as the events that bring a fresh state to it: the
  /// mouse's place (once it has been seen), the mouse buttons, the touches
  /// down and the keys, in that order.
  static std::vector<InputEvent> Held();
  /// Brings the state to what `held` (as Held gives it) holds, at once and
  /// with nothing pressed or released this frame: the state a replayed game
  /// starts from.
  static void Restore(const std::vector<InputEvent>& held);

  /// Installs the input step hook (one at a time; nullptr removes it). Not
  /// owned; it stays installed across engine starts until removed.
  static void SetStepHook(InputStepHook* hook);
  /// The installed hook, or nullptr.
  static InputStepHook* StepHook();

  // ---- Feeding (backends and tests) ----------------------------------------
  static void InjectKey(Key key, bool down);
  static void InjectMouseButton(int button, bool down);
  /// Mouse position in screen pixels, origin bottom-left.
  static void InjectMouseMove(Vec2 position);
  static void InjectWheel(float delta);
  /// A touch. The first touch (id 0) also holds mouse button 0.
  static void InjectTouch(int id, PointerPhase phase, Vec2 position);
  /// Releases every key, button and touch.
  static void ReleaseAll();

  // ---- Text entry ----------------------------------------------------------
  // A text field that has the keyboard asks for typed text with
  // WantTextEntry(true); the window then reports what is typed (as a
  // keyboard's layout and input method make it) and InjectText queues it.
  // Typed text is not an input event: recordings and replays leave it out,
  // since no game rule reads it.
  /// Typed text (UTF-8) for the next input step. Dropped while no text entry is wanted.
  static void InjectText(std::string_view utf8);
  /// What was typed during the last input step (UTF-8; "" mostly).
  static const std::string& TextTyped();
  /// Asks the window for typed text (or stops asking).
  static void WantTextEntry(bool on);
  static bool TextEntryWanted();
  /// Whether the keys of this frame were typing: text entry was wanted at
  /// the last input step. Shortcuts and key navigation leave such keys to
  /// the text field.
  static bool TextEntry();
};

}  // namespace platform
