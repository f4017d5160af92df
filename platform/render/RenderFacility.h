#pragma once
// Frame step 10: collects what every registered Drawable draws, sorts it and
// hands it to the render backend. Owns the window backend too, whose events
// it polls at step 4.
//
// The backends are the ones EngineOptions::backends names (defaults: "sdl"
// window and painting in window runs; headless, no window and "software"
// painting). A window, and the painter that draws into it, open when the
// engine is created (check Ready()); without a window the painter is made on
// the first rendered frame, so runs that never ask for a picture never pay
// for it.

#include <memory>
#include <string>

#include "platform/core/Facility.h"
#include "platform/render/DrawList.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/WindowBackend.h"

namespace platform {

class Engine;

class RenderFacility : public Facility {
 public:
  static constexpr int ORDER = 600;

  explicit RenderFacility(Engine& engine);
  ~RenderFacility() override;

  /// False when the chosen window or painter could not start; see Error().
  bool Ready() const { return _ready; }
  /// Why they could not start, or "".
  const std::string& Error() const { return _error; }

  /// How the main camera maps the world to the screen now (no camera: world
  /// commands are skipped).
  static RenderView MainCameraView();
  /// The list of the last rendered frame (sorted).
  const DrawList& LastList() const { return _list; }
  /// The last rendered frame as pixels (false before the first one).
  bool ReadBack(Picture& out);
  /// Replaces the backend (tests).
  void SetBackend(std::unique_ptr<RenderBackend> backend);

  void PollInput() override;
  void Render() override;
  void Shutdown() override;

 private:
  bool MakeBackend();

  Engine& _engine;
  std::unique_ptr<WindowBackend> _window;
  std::unique_ptr<RenderBackend> _backend;
  std::string _backendName;
  DrawList _list;
  std::string _error;
  bool _ready = true;
};

}  // namespace platform
