#pragma once
// A static handler on the running engine's application-quitting event,
// subscribed at most once per engine. A handler left over from an engine
// that has gone reads as not set, so every engine start subscribes anew.

#include <cstdint>

namespace vantrel {

class QuittingHandler {
 public:
  using Fn = void (*)();
  explicit constexpr QuittingHandler(Fn fn) : _fn(fn) {}

  /// Subscribed to the running engine's quitting event.
  bool IsSet() const;
  /// Subscribes unless already set. Needs a running engine.
  void Subscribe();
  /// Unsubscribes if set.
  void Unsubscribe();

 private:
  Fn _fn;
  uint64_t _generation = 0;  // engine the handler is subscribed to; 0 = none
};

}  // namespace vantrel
