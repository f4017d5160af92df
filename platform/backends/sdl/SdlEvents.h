#pragma once
// Internal to the SDL backends: SDL has one event queue for the window and
// the input devices. Whichever SDL backend polls first in a frame drains it
// and hands every event, in order, to each listener (the window and the
// input source), so each takes what is its own and none loses an event.

#include <SDL2/SDL.h>

namespace platform {

class SdlEventListener {
 public:
  virtual ~SdlEventListener() = default;
  virtual void OnSdlEvent(const SDL_Event& event) = 0;
};

class SdlEvents {
 public:
  static void AddListener(SdlEventListener* listener);
  static void RemoveListener(SdlEventListener* listener);
  /// Drains SDL's queue into the listeners.
  static void Pump();
  /// Stops SDL subsystems a backend started. The last one out shuts SDL down
  /// whole (SDL_Quit), so what it opened for them (its D-Bus connection, the
  /// libraries it loaded) does not outlive the backends.
  static void QuitSubSystem(Uint32 flags);
};

}  // namespace platform
