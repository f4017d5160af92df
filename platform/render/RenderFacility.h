#pragma once
// Frame step 10: collects what every registered Drawable draws, sorts it and
// hands it to the backend. Window mode opens an SDL window when the engine
// is created (check Ready()); headless, the software renderer is made on the
// first rendered frame, so runs that never ask for a picture never pay for it.

#include <memory>
#include <string>

#include "platform/core/Facility.h"
#include "platform/render/DrawList.h"
#include "platform/render/RenderBackend.h"

namespace platform {

class Engine;

class RenderFacility : public Facility {
 public:
  static constexpr int ORDER = 600;

  explicit RenderFacility(Engine& engine);
  ~RenderFacility() override;

  /// False when window mode could not open its window; see Error().
  bool Ready() const { return _ready; }
  /// Why the window could not be opened, or "".
  const std::string& Error() const { return _error; }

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
  Engine& _engine;
  std::unique_ptr<RenderBackend> _backend;
  DrawList _list;
  std::string _error;
  bool _ready = true;
};

}  // namespace platform
