/*
 * Passes named actions on to the component's own object, its GraphPlayer or the static
 * SoundController. Describe makes the methods callable by name, and the two boolean setters share
 * PrepareAnimator, which finds the player on first use.
 */
#include "vantrel/AnimationHelper.h"

#include "platform/anim/GraphPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "vantrel/SoundController.h"

namespace vantrel {

ZK_COMPONENT(AnimationHelper, "AnimationHelper");

void AnimationHelper::Describe(platform::TypeBuilder<AnimationHelper>& t) {
  // Animation events refer to these strings, so renaming one breaks the events that use it
  // although the code still compiles.
  t.Operation("PlaySound", &AnimationHelper::PlaySound);
  t.Operation("PlaySoundAtThisLocation", &AnimationHelper::PlaySoundAtThisLocation);
  t.Operation("SelfDestruct", &AnimationHelper::SelfDestruct);
  t.Operation("DisableObject", &AnimationHelper::DisableObject);
  t.Operation("SetAnimatorBoolTrue", &AnimationHelper::SetAnimatorBoolTrue);
  t.Operation("SetAnimatorBoolFalse", &AnimationHelper::SetAnimatorBoolFalse);
}

void AnimationHelper::PlaySound(const std::string& name) { SoundController::Play(name); }

void AnimationHelper::PlaySoundAtThisLocation(const std::string& name) {
  SoundController::PlayAtLocation(name, GetObject()->Position());
}

void AnimationHelper::SelfDestruct() { platform::Object::Destroy(GetObject()); }

void AnimationHelper::DisableObject() { GetObject()->SetActive(false); }

platform::GraphPlayer* AnimationHelper::PrepareAnimator() {
  // While the reference is empty each call searches again, so a player added after the first
  // attempt is still found. The callers skip their work on a null result.
  if (!_animator) _animator = GetObject()->Find<platform::GraphPlayer>();
  platform::GraphPlayer* a = _animator.Get();
  if (!a) platform::Log::Error("AnimationHelper on \"" + GetObject()->Name() + "\" has no GraphPlayer");
  return a;
}

void AnimationHelper::SetAnimatorBoolTrue(const std::string& parameter) {
  if (platform::GraphPlayer* a = PrepareAnimator()) a->SetParameter(parameter, true);
}

void AnimationHelper::SetAnimatorBoolFalse(const std::string& parameter) {
  if (platform::GraphPlayer* a = PrepareAnimator()) a->SetParameter(parameter, false);
}

}  // namespace vantrel
