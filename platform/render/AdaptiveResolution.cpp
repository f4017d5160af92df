/*
 * Lowers a render scale when too many frames in a window are late and raises it after an unbroken
 * run on time. Both paths restart the counts, so old frames don't weigh on the next decision.
 */
#include "platform/render/AdaptiveResolution.h"

#include <algorithm>

namespace platform {

AdaptiveResolution::AdaptiveResolution(float lowest, float highest, double periodSeconds)
    : _lowest(lowest), _highest(std::max(lowest, highest)), _scale(std::max(lowest, highest)),
      _period(periodSeconds > 0 ? periodSeconds : 1.0 / 60.0) {}

void AdaptiveResolution::Restart() {
  _framesInWindow = _lateInWindow = 0;
  _onTime = 0;
}

bool AdaptiveResolution::OnFrame(double intervalSeconds) {
  // With a period of 1/60 s, a frame is late beyond 25 ms.
  const bool late = intervalSeconds > LATE * _period;
  ++_framesInWindow;
  if (late) ++_lateInWindow;
  _onTime = late ? 0 : _onTime + 1;

  if (_lateInWindow >= LATE_IN_WINDOW) {
    Restart();
    // Late again right after a step up: that size was too much; wait longer
    // before the next try.
    if (_raised) _roomNeeded = std::min(_roomNeeded * 2, MOST_ROOM);
    _raised = false;
    float next = std::max(_lowest, _scale * DOWN);
    if (next == _scale) return false;
    _scale = next;
    return true;
  }
  // Only the window's counts end here; the on-time run spans several windows.
  if (_framesInWindow >= WINDOW) _framesInWindow = _lateInWindow = 0;

  if (_onTime >= _roomNeeded && _scale < _highest) {
    Restart();
    _scale = std::min(_highest, _scale * UP);
    _raised = true;
    return true;
  }
  return false;
}

}  // namespace platform
