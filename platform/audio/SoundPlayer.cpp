/*
 * Controls one sound source by entering it in and taking it off the audio facility's list of
 * playing voices. Play() fills in clip, position, gain and start frame before StartVoice(), so the
 * facility meets a complete state, and Stop() undoes this. Enabling and disabling the component
 * lead into the same two methods.
 */
#include "platform/audio/SoundPlayer.h"

#include "platform/audio/AudioFacility.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace platform {

ZK_COMPONENT(SoundPlayer, "SoundPlayer");

void SoundPlayer::Describe(TypeBuilder<SoundPlayer>& t) {
  t.Field("clip", &SoundPlayer::clip);
  t.Field("volume", &SoundPlayer::volume);
  t.Field("pitch", &SoundPlayer::pitch);
  t.Field("loop", &SoundPlayer::loop);
  t.Field("playOnEnable", &SoundPlayer::playOnEnable);
  t.Field("outputGroup", &SoundPlayer::outputGroup);
  t.Operation("Play", &SoundPlayer::Play);
  t.Operation("Stop", &SoundPlayer::Stop);
}

SoundPlayer::~SoundPlayer() {
  // A listed source must leave the list before its memory goes.
  if (_voiceSlot >= 0) {
    if (AudioFacility* f = AudioFacility::Current()) f->StopVoice(this);
  }
}

void SoundPlayer::Play() {
  // Counts the call even if the checks below end it.
  ++_playCount;
  if (!clip || !IsActive()) return;
  AudioFacility* f = AudioFacility::Current();
  if (!f) return;
  _playingClip = clip;
  _position = 0;
  _lastGain = -1;
  _startFrame = Time::FrameCount();
  _playing = true;
  f->StartVoice(this);
}

void SoundPlayer::Stop() {
  if (AudioFacility* f = AudioFacility::Current(); f && _voiceSlot >= 0) f->StopVoice(this);
  _playing = false;
  _playingClip.reset();
  _position = 0;
  _voiceSlot = -1;
}

void SoundPlayer::SetClip(std::shared_ptr<AudioClip> newClip) {
  // Setting the same clip again leaves playback running.
  if (newClip != clip && _playing) Stop();
  clip = std::move(newClip);
}

bool SoundPlayer::SetOutput(std::shared_ptr<SoundMixer> mixer, const std::string& group) {
  if (!mixer) {
    outputGroup = {};
    return true;
  }
  // An empty name means the first group; an unknown one leaves outputGroup as it was.
  int g = group.empty() ? 0 : mixer->FindGroup(group);
  if (g < 0) return false;
  outputGroup.mixer = std::move(mixer);
  outputGroup.group = g;
  return true;
}

float SoundPlayer::PlaybackTime() const {
  if (!_playing || !_playingClip || _playingClip->SampleRate() <= 0) return 0.0f;
  return static_cast<float>(_position / _playingClip->SampleRate());
}

void SoundPlayer::OnEnabled() {
  if (playOnEnable) Play();
}

void SoundPlayer::OnDisabled() { Stop(); }

}  // namespace platform
