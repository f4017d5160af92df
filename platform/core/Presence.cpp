/*
 * Two flags, focus and visibility, are kept for the running engine, and the player counts as
 * present only while both are true. Every getter and setter goes through one accessor, which puts
 * both back to true when the engine's generation changes.
 */
#include "platform/core/Presence.h"

#include <cstdint>

#include "platform/core/Engine.h"

namespace platform {

namespace {

struct FocusState {
  uint64_t generation = 0;
  bool focused = true;
  bool visible = true;
};

// The state of the running engine: a new engine starts in focus.
FocusState& State() {
  static FocusState s;
  const Engine* e = Engine::Current();
  const uint64_t generation = e ? e->Generation() : 0;
  if (s.generation != generation) s = FocusState{generation};
  return s;
}

}  // namespace

bool Presence::InFocus() {
  const FocusState& s = State();
  return s.focused && s.visible;
}

bool Presence::Focused() { return State().focused; }
bool Presence::Visible() { return State().visible; }
void Presence::SetFocused(bool focused) { State().focused = focused; }
void Presence::SetVisible(bool visible) { State().visible = visible; }

}  // namespace platform
