#pragma once
// Polls the chosen input source (EngineOptions::backends.input; default
// "sdl" in window runs, "null" headless) at frame step 4.

#include <memory>
#include <string>

#include "platform/core/Facility.h"
#include "platform/core/InputSource.h"

namespace platform {

class Engine;

class InputFacility : public Facility {
 public:
  static constexpr int ORDER = 100;

  explicit InputFacility(Engine& engine);

  /// False when the chosen source could not start; see Error().
  bool Ready() const { return _ready; }
  const std::string& Error() const { return _error; }
  /// Replaces the source (tests); nullptr stands for the null source.
  void SetSource(std::unique_ptr<InputSource> source);

  void PollInput() override;
  void Shutdown() override;

 private:
  std::unique_ptr<InputSource> _source;
  std::string _error;
  bool _ready = true;
};

}  // namespace platform
