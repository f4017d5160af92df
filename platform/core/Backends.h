#pragma once
// Backends by name. A backend is what a facility hands its work to: the
// window and its events, painting, input devices, the audio device. Each
// backend's own source file registers a factory under a short name
// (ZK_BACKEND), the way facilities register; the engine options choose the
// names, and the facilities create what was chosen. So no facility includes
// a concrete backend, and a build links whichever backends it wants.
//
// Names in use: "sdl" (desktop window, painting, input and audio device),
// "software" (the headless painter), "web" (the browser build's audio
// worklet), "null" (every kind: does nothing).

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class Engine;
class WindowBackend;

/// The backend chosen for each kind; an empty name takes the default for
/// the run (window runs: "sdl" throughout; headless: "software" painting,
/// "null" for the rest; EngineOptions::quietAudio: "null" audio).
struct BackendNames {
  std::string window;
  std::string render;
  std::string input;
  std::string audio;
};

/// What a backend factory is handed.
struct BackendContext {
  Engine& engine;
  /// The window backend already made for this run (render backends paint
  /// into it), or nullptr.
  WindowBackend* window = nullptr;
  /// Why the factory returned nullptr.
  std::string error;
};

/// The factories of one backend kind, e.g. BackendRegistry<AudioBackend>.
/// `Interface::KIND` names the kind in messages ("audio").
template <class Interface>
class BackendRegistry {
 public:
  using Factory = std::unique_ptr<Interface> (*)(BackendContext&);

  /// Adds a factory; a second one under a taken name is ignored (false).
  static bool Register(const char* name, Factory factory) {
    auto& list = Entries();
    for (const auto& e : list) if (e.first == name) return false;
    list.emplace_back(name, factory);
    return true;
  }

  /// Makes the backend called `name`. nullptr with `context.error` set when
  /// the name is unknown or the backend could not start.
  static std::unique_ptr<Interface> Create(std::string_view name, BackendContext& context) {
    for (const auto& e : Entries()) {
      if (e.first != name) continue;
      auto made = e.second(context);
      if (!made && context.error.empty()) context.error = std::string(Interface::KIND) + " backend \"" + std::string(name) + "\" did not start";
      return made;
    }
    std::string known;
    for (const auto& n : Names()) known += (known.empty() ? "" : ", ") + n;
    context.error = "unknown " + std::string(Interface::KIND) + " backend \"" + std::string(name) + "\" (known: " + known + ")";
    return nullptr;
  }

  /// Registered names, sorted.
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const auto& e : Entries()) out.push_back(e.first);
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  static std::vector<std::pair<std::string, Factory>>& Entries() {
    static std::vector<std::pair<std::string, Factory>> entries;
    return entries;
  }
};

}  // namespace platform

#define ZK_BACKEND_CONCAT_INNER(a, b) a##b
#define ZK_BACKEND_CONCAT(a, b) ZK_BACKEND_CONCAT_INNER(a, b)
/// Registers `std::unique_ptr<Interface> factory(BackendContext&)` as the
/// `Interface` backend called `name`.
#define ZK_BACKEND(Interface, name, factory)                   \
  static const bool ZK_BACKEND_CONCAT(zk_backend_, __LINE__) = \
      ::platform::BackendRegistry<Interface>::Register(name, factory)
