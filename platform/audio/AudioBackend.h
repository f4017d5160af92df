#pragma once
// What the audio facility hands its mix to: a device, or nothing. Audio
// backends register by name (Backends.h): "sdl" (the device), "web" (the
// browser's audio worklet), "null".

namespace platform {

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
};

}  // namespace platform
