#pragma once
// Internal to the SDL backends: the SDL2 audio device ("sdl" audio
// backend). Opened when the facility first has something to
// play; if that fails (no sound card, no driver), one warning is logged and
// the backend stays silent for the rest of the run.
//
// The main thread submits each frame's mix into a ring buffer; the device
// thread pulls from it. The ring is kept about PREFILL samples ahead of the
// device: after an underrun (a long frame) it is topped up with silence, and
// submissions beyond MAX_QUEUED samples are dropped so latency cannot grow.

#include <cstdint>
#include <string>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioRing.h"

namespace platform {

class SdlAudioBackend : public AudioBackend {
 public:
  static constexpr int PREFILL = 2048;           // samples, about 43 ms
  static constexpr int MAX_QUEUED = 12288;       // samples, about 256 ms
  static constexpr int DEVICE_BLOCK = 512;       // samples per device callback

  /// `driver` names an SDL audio driver ("dummy" needs no sound card); empty
  /// lets SDL choose.
  explicit SdlAudioBackend(std::string driver = {});
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  /// Opens the device on first use; false once opening has failed.
  bool WantsOutput() override;
  void Submit(const float* samples, int frames) override;

  bool IsOpen() const { return _device != 0; }
  /// Samples waiting for the device.
  size_t Queued() const { return _ring.Size(); }

  /// The device thread's entry point (SDL's callback signature).
  static void Pull(void* self, uint8_t* stream, int bytes);

 private:
  bool Open();

  std::string _driver;
  AudioRing _ring;
  uint32_t _device = 0;
  bool _subsystem = false;
  bool _failed = false;
};

}  // namespace platform
