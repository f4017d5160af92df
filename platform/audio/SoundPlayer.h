#pragma once
// A sound source (component "SoundPlayer"): plays one clip at a time through
// a mixer group. Playback advances in unscaled time, so a sound finishes
// while the game is slowed or stopped; a non-looping source stops by itself
// at the end of its clip. Disabling or destroying the source stops it.
//
// Designer fields:
//   clip          resource path of a "sound" asset
//   volume        linear gain, 1 = as recorded
//   pitch         playback speed factor (2 = an octave up and half as long)
//   loop          start over at the end instead of stopping
//   playOnEnable  start playing each time the source becomes enabled
//   outputGroup   mixer group, "<mixer path>:<group>" (see AudioOutput.h)

#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioOutput.h"

namespace platform {

class AudioFacility;

class SoundPlayer : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool playOnEnable = false;
  AudioOutput outputGroup;

  static void Describe(TypeBuilder<SoundPlayer>& t);
  ~SoundPlayer() override;

  /// Starts the clip from its beginning (again, if it is playing). Does
  /// nothing without a clip or while the source is not active and enabled.
  void Play();
  void Stop();
  bool IsPlaying() const { return _playing; }
  /// How many times Play() has been called on this source.
  uint32_t PlayCount() const { return _playCount; }

  /// Sets the clip; a different clip stops the one playing.
  void SetClip(std::shared_ptr<AudioClip> newClip);
  const std::shared_ptr<AudioClip>& Clip() const { return clip; }
  void SetVolume(float v) { volume = v; }
  float Volume() const { return volume; }
  /// Playback speed factor, used within [0.01, 16].
  void SetPitch(float p) { pitch = p; }
  float Pitch() const { return pitch; }
  void SetLoop(bool on) { loop = on; }
  bool Loop() const { return loop; }
  /// Routes the source to `group` of `mixer` (none: straight to the output).
  /// Returns false, changing nothing, when the mixer has no such group.
  bool SetOutput(std::shared_ptr<SoundMixer> mixer, const std::string& group);
  /// Seconds into the clip that is playing (0 when stopped).
  float PlaybackTime() const;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class AudioFacility;
  std::shared_ptr<AudioClip> _playingClip;  // kept alive while its samples are read
  double _position = 0;                     // in clip frames
  float _lastGain = -1;                     // gain at the end of the last mixed block; < 0 before the first
  int _voiceSlot = -1;                      // index in the facility's playing list
  uint32_t _voiceId = 0;                    // which start this is, for backends that mix voices
  bool _playing = false;
  uint32_t _playCount = 0;
  uint64_t _startFrame = 0;                 // frame of the last Play(); that frame's time passed before it
};

}  // namespace platform
