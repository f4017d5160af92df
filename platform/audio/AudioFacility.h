#pragma once
// The audio facility: keeps the playing sources, advances them by the
// unscaled frame time after the after-update hooks (so sounds end while the
// game is slowed or stopped), mixes them through their mixer groups and
// hands the mix to the backend.
//
// Backends: the one EngineOptions::backends.audio names. By default headless
// runs and window runs with EngineOptions::quietAudio use "null" (no output,
// no mixing); window runs use "sdl", which opens the audio device when the
// first sound plays and runs silent after one warning when no device can be
// opened.
//
// Timing: each frame advances the sources by the unscaled time that passed
// since the previous frame; a source started during a frame begins with the
// next one. So IsPlaying() turns false in the first frame whose unscaled time
// is at least the clip's length (divided by the pitch) after the start.
//
// The mix is soft-limited: samples stay inside [-1, 1] and a signal up to
// LIMIT_KNEE passes unchanged. Mixing allocates nothing once the playing
// list and the scratch block have grown to their working sizes.

#include <memory>
#include <vector>

#include "platform/core/Facility.h"
#include "platform/audio/AudioBackend.h"

namespace platform {

class SoundPlayer;
class Engine;

class AudioFacility : public Facility {
 public:
  static constexpr int ORDER = 500;
  /// Mixed output rate in Hz (that of synthesised clips).
  static constexpr int OUTPUT_RATE = 48000;
  /// Above this magnitude the limiter bends the signal towards 1.
  static constexpr float LIMIT_KNEE = 0.8f;

  explicit AudioFacility(Engine& engine);
  ~AudioFacility() override;

  /// The running engine's audio facility, or nullptr.
  static AudioFacility* Current();

  /// Renders `frames` samples of the current mix into `out` and advances
  /// every playing source by them (tests; offline rendering).
  void MixInto(float* out, int frames);
  /// Whether this engine's sound can be heard: false with the null backend
  /// (headless and quietAudio runs), whose clips are then synthesised only
  /// when first mixed.
  bool Audible() const { return _audible; }
  /// Number of sources playing now.
  size_t PlayingCount() const { return _playing.size(); }
  /// Replaces the backend (tests).
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend* Backend() const { return _backend.get(); }

  void AfterUpdate(float unscaledDt) override;
  void Shutdown() override;

 private:
  friend class SoundPlayer;
  void StartVoice(SoundPlayer* source);
  void StopVoice(SoundPlayer* source);
  void Mix(float* out, int frames, bool skipFresh);
  /// Moves one source by `frames` output frames; false when it has ended.
  static bool Step(SoundPlayer& s, int frames, float* out, float gainStart, float gainEnd);
  /// The level a source mixes at now, and its clip frames per output frame.
  static float TargetGain(const SoundPlayer& s, float away);
  static double StepOf(const SoundPlayer& s, const AudioClip& clip);
  /// Hands the playing voices to a backend that mixes them itself.
  void HandOverVoices();

  std::unique_ptr<AudioBackend> _backend;
  std::vector<SoundPlayer*> _playing;
  std::vector<SoundPlayer*> _ended;
  std::vector<float> _block;
  std::vector<AudioBackend::Voice> _voices;
  uint32_t _nextVoiceId = 0;
  double _frameCarry = 0;  // output frames owed but not yet whole
  bool _outputStarted = false;  // the backend has been fed; keep feeding it silence too
  bool _audible = false;
};

}  // namespace platform
