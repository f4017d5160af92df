#pragma once
// Starts every layer of its object's animation at one shared random point,
// once per enable (at the end of the enabling frame, once the state machine
// has entered its states).

#include "platform/anim/GraphPlayer.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/TypeRegistry.h"

namespace vantrel {

class AnimationTimeRandomiser : public platform::Component {
 public:
  static void Describe(platform::TypeBuilder<AnimationTimeRandomiser>& t);

 protected:
  void OnCreated() override;
  void OnEnabled() override { StartRoutine(Randomise(this)); }

 private:
  static platform::Routine Randomise(AnimationTimeRandomiser* self);

  platform::Ref<platform::GraphPlayer> _anim;
};

}  // namespace vantrel
