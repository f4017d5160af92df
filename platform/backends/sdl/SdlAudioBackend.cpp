#include "platform/backends/sdl/SdlAudioBackend.h"

#include <SDL2/SDL.h>

#include "platform/backends/sdl/SdlEvents.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/audio/AudioFacility.h"
#include "platform/core/Backends.h"
#include "platform/core/Log.h"

namespace platform {

namespace {
std::unique_ptr<AudioBackend> MakeAudio(BackendContext&) { return std::make_unique<SdlAudioBackend>(); }
}  // namespace

ZK_BACKEND(AudioBackend, "sdl", &MakeAudio);

SdlAudioBackend::SdlAudioBackend(std::string driver) : _driver(std::move(driver)), _ring(4 * MAX_QUEUED) {}

SdlAudioBackend::~SdlAudioBackend() {
  // Closing waits for a callback in flight, so the ring outlives every Pull.
  if (_device != 0) SDL_CloseAudioDevice(_device);
  if (_subsystem) SdlEvents::QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioBackend::Open() {
  // The driver hint is process-wide; put it back once the driver is chosen.
  const char* previous = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  std::string restore = previous ? previous : "";
  if (!_driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, _driver.c_str());
  int init = SDL_InitSubSystem(SDL_INIT_AUDIO);
  if (!_driver.empty()) {
    if (previous) SDL_SetHint(SDL_HINT_AUDIODRIVER, restore.c_str());
    else SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }
  if (init != 0) {
    Log::Warning(std::string("No audio device: running silent (") + SDL_GetError() + ")");
    return false;
  }
  _subsystem = true;
  // ALSA without a sound card fails after printing its own lines on stderr;
  // a machine without /dev/snd has no card for it to find.
  const char* current = SDL_GetCurrentAudioDriver();
  std::error_code ec;
  if (current && std::string(current) == "alsa" && !std::filesystem::exists("/dev/snd", ec)) {
    Log::Warning("No audio device: running silent (no sound card)");
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = AudioFacility::OUTPUT_RATE;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = DEVICE_BLOCK;
  want.callback = &SdlAudioBackend::Pull;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes.
  _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (_device == 0) {
    Log::Warning(std::string("No audio device: running silent (") + SDL_GetError() + ")");
    return false;
  }
  SDL_PauseAudioDevice(_device, 0);
  return true;
}

bool SdlAudioBackend::WantsOutput() {
  if (_device != 0) return true;
  if (_failed) return false;
  if (!Open()) _failed = true;
  return _device != 0;
}

void SdlAudioBackend::Submit(const float* samples, int frames) {
  if (_device == 0 || frames <= 0) return;
  size_t queued = _ring.Size();
  if (queued < DEVICE_BLOCK) _ring.WriteSilence(PREFILL - queued);
  queued = _ring.Size();
  size_t room = queued < MAX_QUEUED ? MAX_QUEUED - queued : 0;
  _ring.Write(samples, std::min(room, static_cast<size_t>(frames)));
}

void SdlAudioBackend::Pull(void* self, uint8_t* stream, int bytes) {
  auto* backend = static_cast<SdlAudioBackend*>(self);
  backend->_ring.Read(reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / sizeof(float));
}

}  // namespace platform
