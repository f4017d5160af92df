#include "platform/audio/AudioClip.h"

#include <mutex>
#include <unordered_map>

#include "platform/audio/Synthesizer.h"

namespace platform {

namespace {
// Synthesised samples by recipe text, shared by every engine of the process.
// Bounded: past the limit the cache starts over (clips in use keep their
// samples through their own references).
class SampleCache {
 public:
  static constexpr size_t MAX_SAMPLES = 32u * 1024u * 1024u;  // 128 MiB of floats

  std::shared_ptr<const std::vector<float>> Find(const std::string& key) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _entries.find(key);
    return it == _entries.end() ? nullptr : it->second;
  }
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

AudioClip::AudioClip(std::shared_ptr<const std::vector<float>> samples, int sampleRate, std::string name)
    : _samples(samples ? std::move(samples) : std::make_shared<const std::vector<float>>()),
      _sampleRate(sampleRate > 0 ? sampleRate : SAMPLE_RATE),
      _name(std::move(name)) {}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> samples, int sampleRate, std::string name) {
  return std::make_shared<AudioClip>(std::make_shared<const std::vector<float>>(std::move(samples)), sampleRate,
                                     std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::FromJson(const Json& json, AssetContext& ctx) {
  std::string key = json.dump();
  auto samples = Cache().Find(key);
  if (!samples) {
    samples = std::make_shared<const std::vector<float>>(Synthesizer::Render(json, ctx));
    Cache().Add(key, samples);
  }
  return std::make_shared<AudioClip>(std::move(samples), SAMPLE_RATE, ctx.path);
}

}  // namespace platform
