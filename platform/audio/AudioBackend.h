#pragma once
// What the audio facility hands its mix to: a device, or nothing.

namespace platform {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// True while mixed samples are wanted; false skips mixing altogether
  /// (playback state still advances).
  virtual bool WantsOutput() = 0;
  /// Takes `frames` mono samples at AudioClip::SAMPLE_RATE, mixed this frame.
  virtual void Submit(const float* samples, int frames) = 0;
};

}  // namespace platform
