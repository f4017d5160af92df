#pragma once
// A sound clip: mono float PCM with its sample rate. Content files of kind
// "sound" are recipes that the synthesiser turns into samples when the clip
// is loaded (see platform/audio/README.md for the recipe format); code can
// also make a clip from samples.
//
// Synthesised samples are shared process-wide by recipe, so reloading the
// same recipe (every test engine, every scene) costs nothing after the first
// time. While nothing can be heard (headless and quiet runs) a loaded recipe
// is only checked; its samples are made the first time they are mixed, so
// runs that never listen never pay for a minute of music.
//
// With background synthesis on (the browser, where a frame must not wait a
// second for a track) every loaded recipe is only checked too, and queued:
// SynthesiseSome makes the queued clips a slice at a time, shortest first,
// and the mixer plays a clip that is not Ready yet as silence, so it is
// heard from where it has got to once its samples are in.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Resources.h"

namespace platform {

class AudioClip : public Asset {
 public:
  static constexpr const char* KIND = "sound";
  /// The rate of synthesised clips and of the mixed output, in Hz.
  static constexpr int SAMPLE_RATE = 48000;

  /// Synthesises the recipe; a malformed recipe throws ContentError naming
  /// the file and the place in it.
  static std::shared_ptr<AudioClip> FromJson(const Json& json, AssetContext& ctx);
  /// A clip of mono samples in [-1, 1] at `sampleRate` Hz.
  static std::shared_ptr<AudioClip> FromSamples(std::vector<float> samples, int sampleRate = SAMPLE_RATE,
                                                std::string name = {});

  AudioClip(std::shared_ptr<const std::vector<float>> samples, int sampleRate, std::string name);

  /// Length in seconds.
  float Length() const { return _sampleRate > 0 ? static_cast<float>(static_cast<double>(FrameCount()) / _sampleRate) : 0.0f; }
  int SampleRate() const { return _sampleRate; }
  size_t FrameCount() const { return _frames; }
  /// The FrameCount() samples; a recipe not yet synthesised is synthesised here.
  const float* Samples() const;
  /// The resource path of a loaded clip, or the name given in code.
  const std::string& Name() const { return Path().empty() ? _name : Path(); }
  /// Whether the samples are made (Samples() returns at once).
  bool Ready() const { return _ready.load(std::memory_order_acquire); }

  /// Turns background synthesis on or off (off: the queue is dropped).
  static void SetBackgroundSynthesis(bool on);
  static bool BackgroundSynthesis();
  /// Whether clips wait in the background queue.
  static bool SynthesisPending();
  /// Synthesises queued clips for about `budgetSeconds` of wall time; true
  /// while some remain queued.
  static bool SynthesiseSome(double budgetSeconds);

 private:
  struct Recipe;
  AudioClip(std::shared_ptr<const Recipe> recipe, size_t frames, std::string name);

  mutable std::shared_ptr<const std::vector<float>> _samples;  // set once, by the constructor or by Samples()
  mutable std::once_flag _made;
  mutable std::atomic<bool> _ready{false};
  friend struct SynthesisQueue;
  std::shared_ptr<const Recipe> _recipe;  // what Samples() synthesises; none when the samples came with the clip
  size_t _frames;
  int _sampleRate;
  std::string _name;
};

}  // namespace platform
