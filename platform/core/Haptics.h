#pragma once
// Short vibrations of the device in hand. The browser build hands them to
// the page's vibration API (where the browser has one); elsewhere nothing
// vibrates unless a sink is set (tests set one to see what was asked).
// Main thread only.

#include <functional>

namespace platform {

class Haptics {
 public:
  using Sink = std::function<void(int milliseconds)>;

  /// Vibrates for `milliseconds` (clamped to 1..1000); nothing without a sink.
  static void Vibrate(int milliseconds);
  /// Where vibrations go from now on; an empty sink drops them.
  static void SetSink(Sink sink);
};

}  // namespace platform
