#pragma once
// Inline part of Engine.h.

namespace platform {

template <class F>
inline void Engine::Guard(const Component* c, const char* hook, F&& fn) {
  // Small enough to inline into every phase loop; the report is out of line.
  try {
    fn();
  } catch (...) {
    ReportHookException(c, hook);
  }
}

}  // namespace platform
