#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <deque>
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

// The clips waiting for their samples, and the one being made.
struct SynthesisQueue {
  bool on = false;
  std::vector<std::weak_ptr<const AudioClip>> queue;
  std::shared_ptr<const AudioClip> clip;  // being made by `job`
  std::unique_ptr<SynthesisJob> job;

  static SynthesisQueue& Get() {
    static SynthesisQueue b;
    return b;
  }
  // Hands finished samples to the clip (unless it made them itself meanwhile).
  static void Deliver(const AudioClip& clip, std::shared_ptr<const std::vector<float>> samples) {
    std::call_once(clip._made, [&] {
      if (samples->size() != clip._frames) {
        auto fitted = std::make_shared<std::vector<float>>(*samples);
        fitted->resize(clip._frames, 0.0f);
        samples = std::move(fitted);
      }
      clip._samples = std::move(samples);
      clip._ready.store(true, std::memory_order_release);
    });
  }
  // The next clip to make: the shortest queued one still wanted.
  std::shared_ptr<const AudioClip> Next() {
    std::shared_ptr<const AudioClip> best;
    size_t at = 0;
    for (size_t i = 0; i < queue.size(); ++i) {
      auto c = queue[i].lock();
      if (c && !c->Ready() && (!best || c->FrameCount() < best->FrameCount())) best = c, at = i;
    }
    if (best) queue.erase(queue.begin() + static_cast<long>(at));
    else queue.clear();
    return best;
  }
};

AudioClip::AudioClip(std::shared_ptr<const std::vector<float>> samples, int sampleRate, std::string name)
    : _samples(samples ? std::move(samples) : std::make_shared<const std::vector<float>>()),
      _frames(_samples->size()),
      _sampleRate(sampleRate > 0 ? sampleRate : SAMPLE_RATE),
      _name(std::move(name)) {
  std::call_once(_made, [] {});
  _ready.store(true, std::memory_order_release);
}

// Leaves _samples null, which tells Samples() that there is still a recipe to render.
AudioClip::AudioClip(std::shared_ptr<const Recipe> recipe, size_t frames, std::string name)
    : _recipe(std::move(recipe)), _frames(frames), _sampleRate(SAMPLE_RATE), _name(std::move(name)) {}

const float* AudioClip::Samples() const {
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
    _ready.store(true, std::memory_order_release);
  });
  return _samples->data();
}

void AudioClip::SetBackgroundSynthesis(bool on) {
  auto& b = SynthesisQueue::Get();
  b.on = on;
  if (!on) {
    b.queue.clear();
    b.job.reset();
    b.clip.reset();
  }
}

bool AudioClip::BackgroundSynthesis() { return SynthesisQueue::Get().on; }

bool AudioClip::SynthesisPending() {
  const auto& b = SynthesisQueue::Get();
  return b.job || !b.queue.empty();
}

bool AudioClip::SynthesiseSome(double budgetSeconds) {
  auto& b = SynthesisQueue::Get();
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration<double>(budgetSeconds);
  // A few notes at a time: a slice is far shorter than a frame.
  constexpr size_t STROKES = 4;
  do {
    if (b.job && b.clip->Ready()) b.job.reset(), b.clip.reset();  // it was made meanwhile
    if (!b.job) {
      b.clip = b.Next();
      if (!b.clip) return false;
      const Recipe& r = *b.clip->_recipe;
      if (auto cached = Cache().Find(r.key)) {
        SynthesisQueue::Deliver(*b.clip, std::move(cached));
        b.clip.reset();
        continue;
      }
      b.job = std::make_unique<SynthesisJob>(r.json, r.ctx);
    }
    if (b.job->Step(STROKES)) {
      auto samples = std::make_shared<const std::vector<float>>(b.job->Take());
      Cache().Add(b.clip->_recipe->key, samples);
      SynthesisQueue::Deliver(*b.clip, std::move(samples));
      b.job.reset();
      b.clip.reset();
    }
  } while (Clock::now() < end);
  return b.job || !b.queue.empty();
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> samples, int sampleRate, std::string name) {
  return std::make_shared<AudioClip>(std::make_shared<const std::vector<float>>(std::move(samples)), sampleRate,
                                     std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::FromJson(const Json& json, AssetContext& ctx) {
  std::string key = json.dump();
  const AudioFacility* audio = AudioFacility::Current();
  auto& background = SynthesisQueue::Get();
  if (audio && audio->Audible() && !background.on)
    return std::make_shared<AudioClip>(Synthesise(json, key, ctx), SAMPLE_RATE, ctx.path);
  // A recipe that is read in full now cannot fail when it is synthesised later.
  size_t frames = Synthesizer::Check(json, ctx);
  auto recipe = std::make_shared<const Recipe>(Recipe{json, std::move(key), ctx});
  auto clip = std::shared_ptr<AudioClip>(new AudioClip(std::move(recipe), frames, ctx.path));
  if (audio && audio->Audible() && background.on) background.queue.push_back(clip);
  return clip;
}

}  // namespace platform
