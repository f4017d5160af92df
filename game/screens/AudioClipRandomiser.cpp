/*
 * Picks a random clip from the list when its object is enabled and hands it to the SoundPlayer
 * that was looked up once at creation.
 */
#include "game/screens/AudioClipRandomiser.h"

#include <cassert>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/core/Object.h"
#include "vantrel/Extensions.h"

namespace zarnock {

void AudioClipRandomiser::Describe(platform::TypeBuilder<AudioClipRandomiser>& t) {
  t.Field("audioClips", &AudioClipRandomiser::audioClips);
}

void AudioClipRandomiser::OnCreated() {
  _source = GetObject()->Find<platform::SoundPlayer>();
  assert(_source && "an AudioClipRandomiser needs an SoundPlayer on its object");
}

void AudioClipRandomiser::OnEnabled() {
  // With no clips to choose from the source is left untouched, so it keeps the clip and enabled
  // state it already had.
  if (!_source || audioClips.empty()) return;
  _source->SetClip(vantrel::Extensions::PickRandom(audioClips));
  // Re-enabling restarts a source that plays when enabled, now on the new clip.
  _source->SetEnabled(false);
  _source->SetEnabled(true);
}

ZK_COMPONENT(AudioClipRandomiser, "AudioClipRandomiser");

}  // namespace zarnock
