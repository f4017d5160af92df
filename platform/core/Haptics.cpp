/*
 * Hands vibration requests to one shared sink.
 */
#include "platform/core/Haptics.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {
// Built on first call, so even code running during static initialisation finds it ready.
Haptics::Sink& Current() {
  static Haptics::Sink sink;
  return sink;
}
}  // namespace

void Haptics::Vibrate(int milliseconds) {
  if (const Sink& sink = Current()) sink(std::clamp(milliseconds, 1, 1000));
}

void Haptics::SetSink(Sink sink) { Current() = std::move(sink); }

}  // namespace platform
