/*
 * Keeps one source's playback state and ties it to the facility. Play resets the state and
 * registers with AudioFacility, which then advances _position and calls Stop when the clip ends.
 * Stopping, disabling and destruction take the source off the facility's list again.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioFacility.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace platform {

ZK_COMPONENT(AudioSource, "AudioSource");

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip);
  t.Field("volume", &AudioSource::volume);
  t.Field("pitch", &AudioSource::pitch);
  t.Field("loop", &AudioSource::loop);
  t.Field("playOnEnable", &AudioSource::playOnEnable);
  t.Field("outputGroup", &AudioSource::outputGroup);
  t.Operation("Play", &AudioSource::Play);
  t.Operation("Stop", &AudioSource::Stop);
}

// The facility holds a raw pointer, so a listed source must leave the list before it dies.
AudioSource::~AudioSource() {
  if (_voiceSlot >= 0) {
    if (AudioFacility* f = AudioFacility::Current()) f->StopVoice(this);
  }
}

void AudioSource::Play() {
  ++_playCount;
  if (!clip || !IsActiveAndEnabled()) return;
  AudioFacility* f = AudioFacility::Current();
  if (!f) return;
  // A reference of its own keeps this playback on the same clip if the clip field changes.
  _playingClip = clip;
  _position = 0;
  _lastGain = -1;
  _startFrame = Time::FrameCount();
  _playing = true;
  // Does nothing for a source already listed, so a second Play restarts it in place.
  f->StartVoice(this);
}

void AudioSource::Stop() {
  if (AudioFacility* f = AudioFacility::Current(); f && _voiceSlot >= 0) f->StopVoice(this);
  _playing = false;
  _playingClip.reset();
  _position = 0;
  _voiceSlot = -1;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> newClip) {
  if (newClip != clip && _playing) Stop();
  clip = std::move(newClip);
}

bool AudioSource::SetOutput(std::shared_ptr<AudioMixer> mixer, const std::string& group) {
  if (!mixer) {
    outputGroup = {};
    return true;
  }
  int g = group.empty() ? 0 : mixer->FindGroup(group);
  if (g < 0) return false;
  outputGroup.mixer = std::move(mixer);
  outputGroup.group = g;
  return true;
}

float AudioSource::PlaybackTime() const {
  if (!_playing || !_playingClip || _playingClip->SampleRate() <= 0) return 0.0f;
  // This is time within the clip: at pitch 2 it runs twice as fast as the clock.
  return static_cast<float>(_position / _playingClip->SampleRate());
}

void AudioSource::OnEnabled() {
  if (playOnEnable) Play();
}

void AudioSource::OnDisabled() { Stop(); }

}  // namespace platform
