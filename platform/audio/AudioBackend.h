#pragma once
// What the audio facility hands its mix to: a device, or nothing. Audio
// backends register by name (Backends.h): "sdl" (the device), "web" (the
// browser's audio worklet), "null".

#include <cstddef>
#include <cstdint>

namespace platform {

class AudioClip;

class AudioBackend {
 public:
  static constexpr const char* KIND = "audio";
  virtual ~AudioBackend() = default;
  /// False for backends that never play anything (the null one): the
  /// facility then synthesises clips only when something mixes them.
  virtual bool Audible() const { return true; }
  /// True while mixed samples are wanted; false skips mixing altogether
  /// (playback state still advances).
  virtual bool WantsOutput() = 0;
  /// Takes `frames` mono samples at AudioClip::SAMPLE_RATE, mixed this frame.
  virtual void Submit(const float* samples, int frames) = 0;

  /// A playing voice, for a backend that mixes the voices itself.
  struct Voice {
    uint32_t id;            // new for each start of a source
    const AudioClip* clip;  // its samples are made
    double position;        // in clip frames, where the facility has got to
    double step;            // clip frames per output frame (the pitch)
    float gain;             // the level to glide to
    bool loop;
  };
  /// True for a backend that mixes by itself, on its own clock (the
  /// browser's audio worklet): it gets Voices each frame instead of
  /// Submit, so a late frame delays a change but never gaps the sound.
  virtual bool MixesVoices() const { return false; }
  /// The voices playing after this frame; a voice left out has stopped.
  virtual void Voices(const Voice* voices, size_t count) {
    (void)voices;
    (void)count;
  }
};

}  // namespace platform
