#pragma once
// Frame step 7: advances every enabled GraphPlayer, in the order they were
// enabled. Players enabled during the step start advancing next frame.

#include <cstddef>
#include <vector>

#include "platform/core/Facility.h"

namespace platform {

class GraphPlayer;
class Engine;

class AnimationFacility : public Facility {
 public:
  static constexpr int ORDER = 320;

  /// The running engine's facility, or nullptr.
  static AnimationFacility* Current();

  void Add(GraphPlayer* animator);
  void Remove(GraphPlayer* animator);
  size_t Count() const { return _animators.size() - _holes; }

  void Animate(float dt) override;
  void Shutdown() override;

 private:
  void Compact();
  std::vector<GraphPlayer*> _animators;
  size_t _holes = 0;
};

}  // namespace platform
