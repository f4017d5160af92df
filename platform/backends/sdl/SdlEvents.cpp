#include "platform/backends/sdl/SdlEvents.h"

#include <dlfcn.h>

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
  if (SDL_WasInit(SDL_INIT_EVERYTHING) != 0) return;
  // SDL closes its D-Bus connections but leaves the library's own global
  // state to the program (another part of it might still use D-Bus). Nothing
  // else here does: hold the library SDL loaded past SDL_Quit and shut it
  // down, so nothing it allocated outlives the run.
  void* dbus = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_NOLOAD);
  SDL_Quit();
  if (!dbus) return;
  if (auto shutdown = reinterpret_cast<void (*)()>(dlsym(dbus, "dbus_shutdown"))) shutdown();
  dlclose(dbus);
}

}  // namespace platform
