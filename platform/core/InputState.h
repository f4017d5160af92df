#pragma once
// Internal to the engine: the queue and state behind Input.

#include <vector>

#include "platform/core/Input.h"

namespace platform {

class InputState {
 public:
  /// Applies the events injected since the last call (frame step 4).
  static void ApplyQueued();
  static void Reset();
};

}  // namespace platform
