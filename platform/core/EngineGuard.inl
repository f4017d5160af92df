#pragma once
// Inline part of Engine.h.

#include <exception>
#include <string>

#include "platform/core/Log.h"

namespace platform {

template <class F>
void Engine::Guard(const Component* c, const char* hook, F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error(std::string("Exception in ") + (c ? std::string(c->TypeName()) : std::string("engine")) + "." + hook + ": " + e.what());
  } catch (...) {
    Log::Error(std::string("Unknown exception in ") + (c ? std::string(c->TypeName()) : std::string("engine")) + "." + hook);
  }
}

}  // namespace platform
