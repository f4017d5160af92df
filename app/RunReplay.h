#pragma once
// Plays a recording back: frame for frame, the input step gets the recorded
// events in place of whatever the window or a script delivered, and the
// screen keeps the recorded size. The caller runs each frame with the
// recorded frame time (Recording::DtOfFrame). Installed from construction
// to destruction; one at a time.

#include "Recording.h"
#include "platform/core/Input.h"

namespace zarnock {

class RunReplay : public platform::InputStepHook {
 public:
  explicit RunReplay(const Recording& recording);
  ~RunReplay() override;
  RunReplay(const RunReplay&) = delete;
  RunReplay& operator=(const RunReplay&) = delete;

  void OnInputStep(std::vector<platform::InputEvent>& events) override;

 private:
  const Recording& _recording;
  size_t _nextEvent = 0;
  size_t _nextSize = 0;
  int _width, _height;
};

}  // namespace zarnock
