#pragma once
// Removes a one-shot sound object once its clip has had time to play,
// measured in real time so that it also ends while the game is slowed or
// stopped.

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class DestroyWhenAudioEnds : public platform::Component {
 public:
  static void Describe(platform::TypeBuilder<DestroyWhenAudioEnds>&) {}

 protected:
  /// Runs after the object's enable notifications, so after a randomiser on
  /// the same object has chosen the clip.
  void OnStarted() override;

 private:
  platform::Routine DestroyAfter(double seconds);
};

}  // namespace zarnock
