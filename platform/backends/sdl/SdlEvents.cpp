/*
 * Keeps one process-wide list of listeners and offers each event from SDL's queue to them in the
 * order they registered. The list holds bare pointers, so a listener must be removed before it is
 * destroyed.
 */
#include "platform/backends/sdl/SdlEvents.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {
std::vector<SdlEventListener*>& Listeners() {
  static std::vector<SdlEventListener*> listeners;
  return listeners;
}
}  // namespace

void SdlEvents::AddListener(SdlEventListener* listener) {
  auto& list = Listeners();
  if (std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

void SdlEvents::RemoveListener(SdlEventListener* listener) {
  auto& list = Listeners();
  list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

void SdlEvents::Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    for (SdlEventListener* l : Listeners()) l->OnSdlEvent(e);
  }
}

void SdlEvents::QuitSubSystem(Uint32 flags) {
  SDL_QuitSubSystem(flags);
  // SDL_WasInit returns the mask of subsystems still running, so zero means no user is left.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace platform
