/*
 * Keeps a list of borrowed player pointers and advances each once per frame. A player stores its
 * own index in the list, with -1 for "not listed", so repeated Add or Remove calls do nothing.
 * Removal leaves a null hole, which lets a player leave while Animate is looping; the next Animate
 * closes the holes before it starts.
 */
#include "platform/anim/AnimationFacility.h"

#include <cassert>

#include "platform/anim/GraphPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace platform {

namespace {
std::unique_ptr<Facility> MakeAnimationFacility(Engine&) { return std::make_unique<AnimationFacility>(); }
}  // namespace

ZK_FACILITY(AnimationFacility::ORDER, &MakeAnimationFacility);

AnimationFacility* AnimationFacility::Current() {
  Engine* e = Engine::Current();
  return e ? e->GetFacility<AnimationFacility>() : nullptr;
}

void AnimationFacility::Add(GraphPlayer* animator) {
  if (!animator || animator->_registrySlot != static_cast<size_t>(-1)) return;
  animator->_registrySlot = _animators.size();
  _animators.push_back(animator);
}

void AnimationFacility::Remove(GraphPlayer* animator) {
  if (!animator || animator->_registrySlot == static_cast<size_t>(-1)) return;
  size_t slot = animator->_registrySlot;
  assert(slot < _animators.size() && _animators[slot] == animator);
  if (slot < _animators.size() && _animators[slot] == animator) {
    // A hole keeps removal O(1) and the order of the rest; Compact closes it.
    _animators[slot] = nullptr;
    ++_holes;
  }
  animator->_registrySlot = static_cast<size_t>(-1);
}

// Moves later entries down and updates their slots: [A, null, C] becomes [A, C], and C's slot goes
// from 2 to 1. It must not run inside Animate's loop, where the shift would skip players.
void AnimationFacility::Compact() {
  size_t out = 0;
  for (GraphPlayer* a : _animators) {
    if (!a) continue;
    a->_registrySlot = out;
    _animators[out++] = a;
  }
  _animators.resize(out);
  _holes = 0;
}

void AnimationFacility::Animate(float dt) {
  if (_holes > 0) Compact();
  const float unscaled = Time::RealFrameDelta();
  // Players enabled by an event wait for the next frame.
  Engine* engine = Engine::Current();
  if (!engine) return;
  // Indexing up to a fixed count stays valid even if an Add during the loop reallocates the
  // vector.
  const size_t count = _animators.size();
  for (size_t i = 0; i < count; ++i) {
    GraphPlayer* a = _animators[i];
    if (!a) continue;
    const float step = a->clock == GraphClock::Unscaled ? unscaled : dt;
    engine->Guard(a, "Animate", [&] { a->Advance(step); });
  }
}

void AnimationFacility::Shutdown() {
  // Clearing the slots makes a later Remove do nothing.
  for (GraphPlayer* a : _animators) if (a) a->_registrySlot = static_cast<size_t>(-1);
  _animators.clear();
  _holes = 0;
}

}  // namespace platform
