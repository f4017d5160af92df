#pragma once
// Actions that animation events call by name on their object: play a named
// sound (here or at the object's position), destroy or deactivate the
// object, set a boolean of the object's GraphPlayer.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
class GraphPlayer;
}

namespace vantrel {

class AnimationHelper : public platform::Component {
 public:
  void PlaySound(const std::string& name);
  void PlaySoundAtThisLocation(const std::string& name);
  /// Destroys the object at the next destruction point.
  void SelfDestruct();
  void DisableObject();
  /// Needs an GraphPlayer on the object (logs an error and does nothing otherwise).
  void SetAnimatorBoolTrue(const std::string& parameter);
  void SetAnimatorBoolFalse(const std::string& parameter);

  static void Describe(platform::TypeBuilder<AnimationHelper>& t);

 private:
  platform::GraphPlayer* PrepareAnimator();

  platform::Ref<platform::GraphPlayer> _animator;
};

}  // namespace vantrel
