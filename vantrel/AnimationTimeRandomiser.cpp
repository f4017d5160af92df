/*
 * Finds the object's GraphPlayer on creation; each enable then starts a routine that replays the
 * current state of every layer from a random point.
 */
#include "vantrel/AnimationTimeRandomiser.h"

#include "platform/core/Object.h"
#include "platform/core/Random.h"

namespace vantrel {

ZK_COMPONENT(AnimationTimeRandomiser, "AnimationTimeRandomiser");

void AnimationTimeRandomiser::Describe(platform::TypeBuilder<AnimationTimeRandomiser>&) {}

void AnimationTimeRandomiser::OnCreated() { _anim = GetObject()->Find<platform::GraphPlayer>(); }

platform::Routine AnimationTimeRandomiser::Randomise(AnimationTimeRandomiser* self) {
  co_await platform::EndOfFrame{};
  // Drawn once, outside the loop, so the layers stay in step with one another.
  const float t = platform::Random::Unit();
  platform::GraphPlayer* anim = self->_anim.Get();
  if (!anim) co_return;
  for (int layer = anim->LayerCount() - 1; layer >= 0; --layer) anim->Play(anim->CurrentStateId(layer), layer, t);
}

}  // namespace vantrel
