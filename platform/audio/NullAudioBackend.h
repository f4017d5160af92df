#pragma once
// The backend of headless runs and tests: no device, no output. Sources
// still play and stop on time; the facility skips mixing.

#include "platform/audio/AudioBackend.h"

namespace platform {

class NullAudioBackend : public AudioBackend {
 public:
  bool Audible() const override { return false; }
  bool WantsOutput() override { return false; }
  void Submit(const float*, int) override {}
};

}  // namespace platform
