/*
 * Turns raw samples or a sound recipe into a clip, at once or on first use. FromJson asks the
 * current AudioFacility whether sound can be heard: if so it synthesises immediately, otherwise it
 * checks the recipe and keeps it with its frame count. Samples() later renders such a clip once.
 * Both ways go through Synthesise, which looks in the shared cache before rendering.
 */
#include "platform/audio/AudioClip.h"

#include <cassert>
#include <mutex>
#include <unordered_map>

#include "platform/audio/AudioFacility.h"
#include "platform/audio/Synthesizer.h"

namespace platform {

namespace {
// Synthesised samples by recipe text, shared by every engine of the process.
// Bounded: past the limit the cache starts over (clips in use keep their
// samples through their own references).
class SampleCache {
 public:
  // At 48000 samples a second this is about 699 seconds of sound.
  static constexpr size_t MAX_SAMPLES = 32u * 1024u * 1024u;  // 128 MiB of floats

  std::shared_ptr<const std::vector<float>> Find(const std::string& key) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _entries.find(key);
    return it == _entries.end() ? nullptr : it->second;
  }
  // A clip larger than the limit empties the cache and is then kept by itself.
  void Add(const std::string& key, std::shared_ptr<const std::vector<float>> samples) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_total + samples->size() > MAX_SAMPLES) {
      _entries.clear();
      _total = 0;
    }
    _total += samples->size();
    _entries[key] = std::move(samples);
  }

 private:
  std::mutex _mutex;
  std::unordered_map<std::string, std::shared_ptr<const std::vector<float>>> _entries;
  size_t _total = 0;
};

SampleCache& Cache() {
  static SampleCache cache;
  return cache;
}
}  // namespace

// Owns copies of what FromJson received by reference, because synthesis may run long after that
// call has returned.
struct AudioClip::Recipe {
  Json json;
  std::string key;  // the recipe's text, for the sample cache
  AssetContext ctx;
};

namespace {
std::shared_ptr<const std::vector<float>> Synthesise(const Json& json, const std::string& key, const AssetContext& ctx) {
  // The cache locks inside Find and Add but not during the render, so a long render does not hold
  // up other lookups.
  auto samples = Cache().Find(key);
  if (!samples) {
    samples = std::make_shared<const std::vector<float>>(Synthesizer::Render(json, ctx));
    Cache().Add(key, samples);
  }
  return samples;
}
}  // namespace

AudioClip::AudioClip(std::shared_ptr<const std::vector<float>> samples, int sampleRate, std::string name)
    : _samples(samples ? std::move(samples) : std::make_shared<const std::vector<float>>()),
      _frames(_samples->size()),
      _sampleRate(sampleRate > 0 ? sampleRate : SAMPLE_RATE),
      _name(std::move(name)) {}

// Leaves _samples null, which tells Samples() that there is still a recipe to render.
AudioClip::AudioClip(std::shared_ptr<const Recipe> recipe, size_t frames, std::string name)
    : _recipe(std::move(recipe)), _frames(frames), _sampleRate(SAMPLE_RATE), _name(std::move(name)) {}

const float* AudioClip::Samples() const {
  // Threads that arrive together wait for one render; if it throws, the flag stays unset and the
  // next call tries again.
  std::call_once(_made, [this] {
    if (_samples) return;
    auto samples = Synthesise(_recipe->json, _recipe->key, _recipe->ctx);
    assert(samples->size() == _frames && "a recipe renders as many samples as its check promised");
    if (samples->size() != _frames) {
      // The mixer reads FrameCount() samples: never fewer.
      auto fitted = std::make_shared<std::vector<float>>(*samples);
      fitted->resize(_frames, 0.0f);
      samples = std::move(fitted);
    }
    _samples = std::move(samples);
  });
  return _samples->data();
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> samples, int sampleRate, std::string name) {
  return std::make_shared<AudioClip>(std::make_shared<const std::vector<float>>(std::move(samples)), sampleRate,
                                     std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::FromJson(const Json& json, AssetContext& ctx) {
  std::string key = json.dump();
  const AudioFacility* audio = AudioFacility::Current();
  if (audio && audio->Audible()) return std::make_shared<AudioClip>(Synthesise(json, key, ctx), SAMPLE_RATE, ctx.path);
  // A recipe that is read in full now cannot fail when it is synthesised later.
  size_t frames = Synthesizer::Check(json, ctx);
  auto recipe = std::make_shared<const Recipe>(Recipe{json, std::move(key), ctx});
  // This constructor is private, so make_shared cannot reach it.
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(recipe), frames, ctx.path));
}

}  // namespace platform
