#pragma once
// Where device input comes from: the desktop's keyboard, mouse and touch
// screen, or nothing (headless runs and tests, which inject input through
// Input directly). A source turns its device events into Input's Inject
// calls; the input facility polls it at frame step 4, before the injected
// input is applied. Sources register by name (Backends.h).

namespace platform {

class InputSource {
 public:
  static constexpr const char* KIND = "input";
  virtual ~InputSource() = default;
  /// Frame step 4: feeds what the devices reported since the last poll.
  virtual void Poll() = 0;
};

/// The source of headless runs: no devices.
class NullInputSource : public InputSource {
 public:
  void Poll() override {}
};

}  // namespace platform
