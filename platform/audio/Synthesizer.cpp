/*
 * Turns a JSON recipe, either a layered sound effect or looping music, into a buffer of float
 * samples. Read() checks the recipe and hands it to ReadEffect() or ReadMusic(), which return the
 * length and, when given a plan, record one stroke for each layer to be sounded. SynthesisJob owns
 * the plan and a zeroed buffer; Step() lets RenderLayer() add the strokes in order and applies the
 * overall levels once, after the last of them. Noise draws on seeds hashed from the recipe's seed
 * and the positions of layers and notes, so the same recipe gives the same noise again.
 */
#include "platform/audio/Synthesizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"

namespace platform {

namespace {

constexpr double RATE = AudioClip::SAMPLE_RATE;
constexpr double PI = 3.14159265358979323846;
// Stays below half the sample rate, the highest frequency that samples can represent. It bounds
// both oscillator pitches and filter cutoffs.
constexpr double MAX_FREQ = RATE * 0.45;
constexpr int FILTER_BLOCK = 32;  // samples between filter coefficient updates

enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class FilterType { None, LowPass, HighPass };

// Times are in seconds, sustain is a level from 0 to 1. The short default attack and release make
// a layer without an envelope ramp at its ends instead of jumping.
struct Envelope {
  double attack = 0.002, decay = 0, sustain = 1, release = 0.01;
};

// A cutoffEnd of -1 means no sweep, a sweepTime of -1 a sweep over the whole sound including its
// release. The parser accepts only positive values for both, so -1 cannot come from a recipe.
struct Filter {
  FilterType type = FilterType::None;
  double cutoff = 1000, cutoffEnd = -1, resonance = 0.7071, sweepTime = -1;
};

// For freqEnd and slideTime, -1 means not given. hasFreq is needed because freq falls back to 440,
// which a recipe may also ask for. In instrument layers start and duration stay 0, as their timing
// arrives in a Voice.
struct Layer {
  Wave wave = Wave::Sine;
  double duty = 0.5;
  double freq = 440;
  bool hasFreq = false;
  double freqEnd = -1;
  double slideTime = -1;
  double start = 0;
  double duration = 0;
  double volume = 1;
  double transpose = 0;  // semitones
  Envelope env;
  Filter filter;
};

// Reads recipe values; every failure names the place in the file.
class Reader {
 public:
  // Keeps only a reference, so the context must outlive the reader.
  explicit Reader(const AssetContext& ctx) : _ctx(ctx) {}

  [[noreturn]] void Fail(const std::string& place, const std::string& what) const { _ctx.Fail(place, what); }

  void Object(const Json& j, const std::string& place) const {
    if (!j.is_object()) Fail(place, "expected an object");
  }
  // Refusing unknown keys turns a misspelled name into an error; otherwise the default would be
  // used silently.
  void Keys(const Json& j, const std::string& place, std::initializer_list<const char*> allowed) const {
    Object(j, place);
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool ok = false;
      for (const char* a : allowed) ok = ok || it.key() == a;
      if (!ok) {
        std::string list;
        for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
        Fail(place + "/" + it.key(), "unknown key (expected one of: " + list + ")");
      }
    }
  }
  // A key set to null counts as absent, so its default applies.
  bool Has(const Json& j, const char* key) const { return j.contains(key) && !j.at(key).is_null(); }
  // The fallback is returned without a range check. Callers rely on this when they pass -1 with a
  // minimum of 10 to tell "not given" from a real value.
  double Number(const Json& j, const char* key, const std::string& place, double fallback, double min, double max,
                bool minExclusive = false) const {
    if (!Has(j, key)) return fallback;
    const Json& v = j.at(key);
    std::string at = place + "/" + key;
    if (!v.is_number()) Fail(at, "expected a number");
    double d = v.get<double>();
    if (!std::isfinite(d) || d > max || (minExclusive ? d <= min : d < min)) {
      char text[128];
      std::snprintf(text, sizeof text, "is %g, expected %s%g and at most %g", d, minExclusive ? "more than " : "at least ",
                    min, max);
      Fail(at, text);
    }
    return d;
  }
  double Required(const Json& j, const char* key, const std::string& place, double min, double max,
                  bool minExclusive = false) const {
    // Absence is dealt with here, so the fallback of 0 passed on below is never returned.
    if (!Has(j, key)) Fail(place + "/" + key, "missing (a number is required)");
    return Number(j, key, place, 0, min, max, minExclusive);
  }
  int Integer(const Json& j, const char* key, const std::string& place, int fallback, int min, int max) const {
    if (!Has(j, key)) return fallback;
    const Json& v = j.at(key);
    // The range is checked on a long long, before the value is narrowed to int.
    if (!v.is_number_integer() || v.get<long long>() < min || v.get<long long>() > max)
      Fail(place + "/" + key, "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    return v.get<int>();
  }
  std::string String(const Json& j, const char* key, const std::string& place) const {
    if (!Has(j, key) || !j.at(key).is_string()) Fail(place + "/" + key, "expected a string");
    return j.at(key).get<std::string>();
  }

 private:
  const AssetContext& _ctx;
};

Wave ParseWave(const Reader& r, const Json& j, const std::string& place) {
  std::string w = r.String(j, "wave", place);
  if (w == "sine") return Wave::Sine;
  if (w == "square") return Wave::Square;
  if (w == "saw") return Wave::Saw;
  if (w == "triangle") return Wave::Triangle;
  if (w == "noise") return Wave::Noise;
  r.Fail(place + "/wave", "is \"" + w + "\", expected sine, square, saw, triangle or noise");
}

Envelope ParseEnvelope(const Reader& r, const Json& j, const std::string& place) {
  Envelope e;
  r.Keys(j, place, {"attack", "decay", "sustain", "release"});
  e.attack = r.Number(j, "attack", place, e.attack, 0, 60);
  e.decay = r.Number(j, "decay", place, e.decay, 0, 60);
  e.sustain = r.Number(j, "sustain", place, e.sustain, 0, 1);
  e.release = r.Number(j, "release", place, e.release, 0, 60);
  return e;
}

Filter ParseFilter(const Reader& r, const Json& j, const std::string& place) {
  Filter f;
  r.Keys(j, place, {"type", "cutoff", "cutoffEnd", "resonance", "sweepTime"});
  std::string type = r.String(j, "type", place);
  if (type == "lowpass") f.type = FilterType::LowPass;
  else if (type == "highpass") f.type = FilterType::HighPass;
  else r.Fail(place + "/type", "is \"" + type + "\", expected lowpass or highpass");
  // A cutoff above 0 is also what lets RenderLayer() divide by it for the sweep ratio.
  f.cutoff = r.Required(j, "cutoff", place, 10, MAX_FREQ);
  f.cutoffEnd = r.Number(j, "cutoffEnd", place, -1, 10, MAX_FREQ);
  f.resonance = r.Number(j, "resonance", place, f.resonance, 0.1, 20);
  f.sweepTime = r.Number(j, "sweepTime", place, -1, 0, 600, true);
  return f;
}

// Effects layers carry their own timing; instrument layers get it from notes.
Layer ParseLayer(const Reader& r, const Json& j, const std::string& place, bool instrument) {
  // Start and duration are errors in an instrument layer, and so is transpose in an effect layer.
  if (instrument)
    r.Keys(j, place, {"wave", "duty", "freq", "freqEnd", "slideTime", "volume", "transpose", "envelope", "filter"});
  else
    r.Keys(j, place, {"wave", "duty", "freq", "freqEnd", "slideTime", "volume", "start", "duration", "envelope", "filter"});
  Layer l;
  l.wave = ParseWave(r, j, place);
  l.duty = r.Number(j, "duty", place, 0.5, 0, 1, true);
  // Number() lets its maximum through, so 1 is ruled out here: the square wave would have no low
  // part left.
  if (l.duty >= 1) r.Fail(place + "/duty", "expected less than 1");
  l.hasFreq = r.Has(j, "freq");
  l.freq = r.Number(j, "freq", place, 440, 1, MAX_FREQ);
  l.freqEnd = r.Number(j, "freqEnd", place, -1, 1, MAX_FREQ);
  // Notes scale the slide by freqEnd / freq, so an end without a stated beginning has no meaning.
  if (l.freqEnd > 0 && !l.hasFreq) r.Fail(place + "/freqEnd", "needs \"freq\" to slide from");
  l.slideTime = r.Number(j, "slideTime", place, -1, 0, 600, true);
  l.volume = r.Number(j, "volume", place, 1, 0, 16);
  // For an effect layer this yields 0, since Keys() has already refused the key.
  l.transpose = r.Number(j, "transpose", place, 0, -96, 96);
  if (!instrument) {
    l.start = r.Number(j, "start", place, 0, 0, Synthesizer::MAX_LENGTH);
    l.duration = r.Required(j, "duration", place, 0, Synthesizer::MAX_LENGTH, true);
  }
  if (r.Has(j, "envelope")) l.env = ParseEnvelope(r, j.at("envelope"), place + "/envelope");
  if (r.Has(j, "filter")) l.filter = ParseFilter(r, j.at("filter"), place + "/filter");
  return l;
}

// Sine of a phase in [0, 1): two parabolas, error below 0.1 %.
inline float FastSin(double phase) {
  // Moves the phase to an angle from -pi up to pi: 0.25 becomes pi / 2 and 0.75 becomes -pi / 2.
  float x = static_cast<float>(phase < 0.5 ? phase * 2.0 * PI : (phase - 1.0) * 2.0 * PI);
  constexpr float B = 4.0f / static_cast<float>(PI);
  constexpr float C = -4.0f / static_cast<float>(PI * PI);
  // The parabola is exact at 0 and pi, and at pi / 2 it gives 2 - 1 = 1. The next line bends it
  // towards a sine in between and leaves those points alone, because y * |y| equals y at 0 and 1.
  float y = B * x + C * x * std::fabs(x);
  return 0.225f * (y * std::fabs(y) - y) + y;
}

// Band-limited step correction for the discontinuities of saw and square.
inline double PolyBlep(double t, double dt) {
  // Here t is the phase and dt its step per sample. The result differs from 0 only within one
  // sample of the wrap: it climbs from 0 to 1 just before it and from -1 back to 0 just after.
  // Adding it smooths a rising jump, subtracting it a falling one.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// A second-order filter. Set() changes the coefficients but leaves the state in z1 and z2, so the
// cutoff can move in the middle of a sound without restarting the filter.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
  void Set(FilterType type, double cutoff, double q) {
    // The clamp keeps w0 between 0 and pi, so the sine and alpha are positive and a0 is above 1.
    // Dividing by a0 here spares Run() a division for each sample.
    double w0 = 2.0 * PI * std::clamp(cutoff, 10.0, MAX_FREQ) / RATE;
    double cw = std::cos(w0), alpha = std::sin(w0) / (2.0 * q), a0 = 1.0 + alpha;
    if (type == FilterType::LowPass) {
      // With these values b0 + b1 + b2 equals 1 + a1 + a2, so a constant input passes at gain 1.
      // In the high-pass branch the three add up to 0 and a constant is removed.
      b0 = (1.0 - cw) / 2.0 / a0;
      b1 = (1.0 - cw) / a0;
    } else {
      b0 = (1.0 + cw) / 2.0 / a0;
      b1 = -(1.0 + cw) / a0;
    }
    b2 = b0;
    a1 = -2.0 * cw / a0;
    a2 = (1.0 - alpha) / a0;
  }
  double Run(double x) {
    // The order matters: y needs the old z1, and z1 needs the old z2, so z2 is written last.
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// Mixes two numbers into a noise seed. It must not return 0, because the shift-and-xor generator
// in RenderLayer() would then stay at 0.
inline uint32_t Hash(uint32_t a, uint32_t b) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  return h ? h : 1u;
}

// Pitch and gate are taken from here and not from the layer, so one instrument layer can serve
// many notes. The volume is multiplied with the layer's own.
struct Voice {
  double freq;       // Hz at the start; <= 0: noise drawn every sample
  double freqEnd;    // Hz after the slide; <= 0: no slide
  double gate;       // seconds held before the release
  double volume;
  uint32_t seed;
};

// Adds one layer sounding `v` at sample `start` of `out`. With `wrap`, what
// runs past the end continues at the beginning (seamless loops); otherwise
// it is cut.
void RenderLayer(const Layer& l, const Voice& v, std::vector<float>& out, long long start, bool wrap) {
  const Envelope& e = l.env;
  // The release comes on top of the gate: 0.5 s held with a release of 0.1 s sounds for 0.6 s.
  const double total = v.gate + e.release;
  const long long n = static_cast<long long>(std::ceil(total * RATE));
  const long long size = static_cast<long long>(out.size());
  // An empty buffer has to leave here, since the wrap below takes a remainder by its size.
  if (n <= 0 || size == 0) return;

  // Envelope level at the end of the gate, where the release starts from.
  auto held = [&e](double t) {
    // A stage of length 0 fails its comparison, so it is passed over without a division by zero.
    if (t < e.attack) return t / e.attack;
    t -= e.attack;
    if (t < e.decay) return 1.0 - (1.0 - e.sustain) * t / e.decay;
    return e.sustain;
  };
  // A gate that ends during the attack releases from the level reached so far: 0.001 s into an
  // attack of 0.002 s, that is 0.5.
  const double releaseFrom = held(v.gate);

  const bool noise = l.wave == Wave::Noise;
  // Noise with a pitch holds one random value for a whole cycle and draws the next when the phase
  // wraps, so the pitch sets how coarse it sounds. Without a pitch a value is drawn for each
  // sample.
  const bool whiteNoise = noise && v.freq <= 0;
  // White noise has no pitch, but the phase still runs, so it gets 440 as a valid number.
  double freq = std::clamp(v.freq > 0 ? v.freq : 440.0, 1.0, MAX_FREQ);
  double freqStep = 1.0;
  long long slideSamples = 0;
  if (v.freqEnd > 0) {
    // Without a slideTime the slide lasts as long as the gate. The step is a factor, so the pitch
    // moves evenly in octaves: from 400 to 100 Hz it is near 200 Hz halfway. At least one sample
    // keeps the exponent finite.
    double slide = l.slideTime > 0 ? l.slideTime : v.gate;
    slideSamples = std::max(1LL, static_cast<long long>(slide * RATE));
    freqStep = std::pow(std::clamp(v.freqEnd, 1.0, MAX_FREQ) / freq, 1.0 / static_cast<double>(slideSamples));
  }

  Biquad bq;
  const bool filtered = l.filter.type != FilterType::None;
  double cutoff = l.filter.cutoff, cutoffStep = 1.0;
  if (filtered) {
    if (l.filter.cutoffEnd > 0) {
      double sweep = l.filter.sweepTime > 0 ? l.filter.sweepTime : total;
      // The cutoff moves once per block, so the exponent is the block's share of the sweep: a
      // sweep of 3200 samples is made in 100 steps of 32.
      cutoffStep = std::pow(l.filter.cutoffEnd / l.filter.cutoff, FILTER_BLOCK / std::max(1.0, sweep * RATE));
    }
    bq.Set(l.filter.type, cutoff, l.filter.resonance);
  }
  // Where the sweep has to halt if the sound outlasts it. The direction decides whether that is an
  // upper or a lower bound.
  const double cutoffLimit = l.filter.cutoffEnd > 0 ? l.filter.cutoffEnd : l.filter.cutoff;
  const bool cutoffRising = cutoffLimit > l.filter.cutoff;

  uint32_t rng = v.seed;
  // With a seed other than 0 the state stays between 1 and 4294967295, which the last line maps to
  // a range from just above -1 up to 1.
  auto nextNoise = [&rng]() {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return static_cast<double>(rng) / 2147483647.5 - 1.0;
  };
  // Drawn for white noise too, which makes it part of the sequence: leaving it out would shift the
  // samples that follow.
  double held_noise = nextNoise();

  const double gain = v.volume * l.volume;
  const double attackEnd = e.attack, decayEnd = e.attack + e.decay;
  double phase = 0;
  long long at = start;
  // Brings a start outside the buffer into it: with a size of 100, 130 becomes 30 and -10 becomes
  // 90. Without wrap the start must not be negative.
  if (wrap) at = ((at % size) + size) % size;
  for (long long i = 0; i < n; ++i, ++at) {
    if (at >= size) {
      if (!wrap) break;
      // One subtraction is enough, as the position grows by one at a time. A stroke longer than
      // the buffer goes round again and adds to itself.
      at -= size;
    }
    const double t = static_cast<double>(i) / RATE;
    double env;
    // The gate is tested first, so the release also cuts short an unfinished attack or decay.
    if (t >= v.gate) env = e.release > 0 ? releaseFrom * (1.0 - (t - v.gate) / e.release) : 0.0;
    else if (t < attackEnd) env = t / e.attack;
    else if (t < decayEnd) env = 1.0 - (1.0 - e.sustain) * (t - attackEnd) / e.decay;
    else env = e.sustain;
    // Skips the oscillator and the filter too, so both keep their state through silent samples.
    if (env <= 0) continue;

    const double dt = freq / RATE;
    double s = 0;
    switch (l.wave) {
      case Wave::Sine: s = FastSin(phase); break;
      case Wave::Saw: s = 2.0 * phase - 1.0 - PolyBlep(phase, dt); break;
      case Wave::Square: {
        // The phase seen from the falling edge, wrapping to 0 there: with a duty of 0.25 and a
        // phase of 0.25 it is 1.0, thus 0.
        double p2 = phase + 1.0 - l.duty;
        if (p2 >= 1.0) p2 -= 1.0;
        // The last term takes out the average, so narrow pulses add no constant offset. With a
        // duty of 0.25 it is -0.5, and the two levels become 1.5 and -0.5.
        s = (phase < l.duty ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(p2, dt) - (2.0 * l.duty - 1.0);
        break;
      }
      case Wave::Triangle: {
        // A quarter cycle ahead, so that the triangle starts at 0 and rises, as the sine does.
        double p = phase + 0.25;
        if (p >= 1.0) p -= 1.0;
        s = 1.0 - 4.0 * std::fabs(p - 0.5);
        break;
      }
      case Wave::Noise: s = whiteNoise ? nextNoise() : held_noise; break;
    }
    phase += dt;
    // The frequency never exceeds MAX_FREQ, so a step is under half a cycle and one subtraction
    // brings the phase back below 1.
    if (phase >= 1.0) {
      phase -= 1.0;
      if (noise && !whiteNoise) held_noise = nextNoise();
    }
    if (i < slideSamples) freq = std::min(freq * freqStep, MAX_FREQ);

    if (filtered) {
      // Block 0 uses the coefficients set before the loop, hence the test for i > 0.
      if (cutoffStep != 1.0 && i % FILTER_BLOCK == 0 && i > 0) {
        cutoff *= cutoffStep;
        cutoff = cutoffRising ? std::min(cutoff, cutoffLimit) : std::max(cutoff, cutoffLimit);
        bq.Set(l.filter.type, cutoff, l.filter.resonance);
      }
      s = bq.Run(s);
    }
    // Adds instead of assigning, because layers and notes overlap in the same buffer.
    out[static_cast<size_t>(at)] += static_cast<float>(s * env * gain);
  }
}

}  // namespace

// What a recipe makes: its length, each layer of each note where it sounds,
// and the levels applied at the end. Rendering it in any number of steps
// gives the same samples, in the same order of additions.
struct SynthesisPlan {
  // Holds copies of the layer and the voice, so the plan stays valid after the reader's local
  // lists are gone.
  struct Stroke {
    Layer layer;
    Voice voice;
    long long start;
    bool wrap;
  };
  size_t frames = 0;
  std::vector<Stroke> strokes;
  bool normalize = false;
  float peak = 1;
  float volume = 1;
};

namespace {

// Reads the top-level levels into `plan`.
void ReadLevels(const Reader& r, const Json& j, const std::string& place, SynthesisPlan* plan) {
  // The key holds the peak to reach, and its presence alone switches normalizing on.
  bool normalize = r.Has(j, "normalize");
  double peak = normalize ? r.Number(j, "normalize", place, 1, 0, 1, true) : 1;
  float volume = static_cast<float>(r.Number(j, "volume", place, 1, 0, 16));
  // Returns only after reading, so a check without a plan also reports bad levels.
  if (!plan) return;
  plan->normalize = normalize;
  plan->peak = static_cast<float>(peak);
  plan->volume = volume;
}

// Applies the top-level levels to the rendered samples.
void ApplyLevels(const SynthesisPlan& plan, std::vector<float>& out) {
  // Needs the finished sum of all strokes to find the peak. The volume comes afterwards and scales
  // the result: a peak of 0.8 with volume 0.5 ends at 0.4. A silent buffer is left alone, which
  // avoids dividing by 0.
  if (plan.normalize) {
    float max = 0;
    for (float s : out) max = std::max(max, std::fabs(s));
    if (max > 0) {
      float k = plan.peak / max;
      for (float& s : out) s *= k;
    }
  }
  if (plan.volume != 1.0f) for (float& s : out) s *= plan.volume;
}

// The readers read the whole recipe, so every mistake is reported, and
// return the clip's length in samples; given a plan, they fill it with what
// to render.
size_t ReadEffect(const Reader& r, const Json& j, SynthesisPlan* plan) {
  r.Keys(j, "", {"kind", "layers", "length", "volume", "normalize", "seed", "seamless"});
  if (!j.at("layers").is_array() || j.at("layers").empty()) r.Fail("/layers", "expected an array of at least one layer");
  const Json& arr = j.at("layers");
  std::vector<Layer> layers;
  double end = 0;
  for (size_t i = 0; i < arr.size(); ++i) {
    layers.push_back(ParseLayer(r, arr[i], "/layers/" + std::to_string(i), false));
    const Layer& l = layers.back();
    // The clip must hold the latest release: start 0.1, duration 0.3 and release 0.01 end at 0.41
    // s.
    end = std::max(end, l.start + l.duration + l.env.release);
  }
  // A given length replaces the computed one. If shorter, the tails are cut, or carried to the
  // beginning when seamless; if longer, silence follows.
  double length = r.Has(j, "length") ? r.Number(j, "length", "", 0, 0, Synthesizer::MAX_LENGTH, true) : end;
  // Only the computed end can get this far, as a given length has passed its own range check.
  if (length > Synthesizer::MAX_LENGTH) r.Fail("/layers", "the sound would be longer than the longest allowed clip");
  bool seamless = false;
  if (r.Has(j, "seamless")) {
    if (!j.at("seamless").is_boolean()) r.Fail("/seamless", "expected true or false");
    seamless = j.at("seamless").get<bool>();
  }
  uint32_t seed = static_cast<uint32_t>(r.Integer(j, "seed", "", 1, 0, 1 << 30));
  const size_t frames = static_cast<size_t>(std::llround(length * RATE));
  if (plan) {
    plan->frames = frames;
    for (size_t i = 0; i < layers.size(); ++i) {
      const Layer& l = layers[i];
      bool noiseFree = l.wave == Wave::Noise && !l.hasFreq;
      // Noise without a freq gets 0, which RenderLayer() takes as white. The layer's index goes
      // into the seed, so changing the order of layers changes their noise.
      Voice v{noiseFree ? 0.0 : l.freq, l.freqEnd, l.duration, 1.0, Hash(seed, static_cast<uint32_t>(i))};
      plan->strokes.push_back({l, v, std::llround(l.start * RATE), seamless});
    }
  }
  ReadLevels(r, j, "", plan);
  return frames;
}

struct Instrument {
  std::vector<Layer> layers;
};

struct NoteEvent {
  int step;
  int steps;        // gate length in steps
  double freq;      // Hz; <= 0: the instrument's own pitch ("x")
  double velocity;
};

// A note name such as "C4", "F#3" or "Bb2" as a frequency (A4 = 440 Hz).
bool NoteFrequency(const std::string& s, double& freq) {
  static const int SEMITONES[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (s.empty()) return false;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  if (letter < 'A' || letter > 'G') return false;
  int semi = SEMITONES[letter - 'A'];
  size_t i = 1;
  // The index moves on only if there is a sharp or flat sign.
  if (i < s.size() && (s[i] == '#' || s[i] == 'b')) semi += s[i++] == '#' ? 1 : -1;
  if (i >= s.size()) return false;
  bool negative = s[i] == '-';
  if (negative) ++i;
  // The octave is one digit and must be the last character, so "C10" is refused.
  if (i + 1 != s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  int octave = (s[i] - '0') * (negative ? -1 : 1);
  // Numbers semitones so that C4 is 60 and A4 is 69. For Bb2 it is 12 * 3 + 11 - 1 = 46, which is
  // 23 semitones below A4.
  int midi = 12 * (octave + 1) + semi;
  freq = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  return true;
}

// Splits a pattern into its step tokens; "|" bar lines are only for reading.
std::vector<std::string> Tokens(const std::string& pattern) {
  std::vector<std::string> out;
  const char* space = " \t\n\v\f\r";
  for (size_t at = pattern.find_first_not_of(space); at != std::string::npos;) {
    // The last token has no space after it; the minimum then turns npos into the end of the
    // string.
    const size_t end = std::min(pattern.find_first_of(space, at), pattern.size());
    std::string t = pattern.substr(at, end - at);
    if (t != "|") out.push_back(std::move(t));
    at = pattern.find_first_not_of(space, end);
  }
  return out;
}

size_t ReadMusic(const Reader& r, const Json& root, SynthesisPlan* plan) {
  r.Keys(root, "", {"kind", "music", "volume", "normalize", "seed"});
  const std::string P = "/music";
  const Json& m = root.at("music");
  r.Keys(m, P, {"tempo", "beatsPerBar", "stepsPerBeat", "bars", "instruments", "patterns", "tracks"});
  double tempo = r.Required(m, "tempo", P, 20, 400);
  int beatsPerBar = r.Integer(m, "beatsPerBar", P, 4, 1, 16);
  int stepsPerBeat = r.Integer(m, "stepsPerBeat", P, 4, 1, 16);
  // Integer() would quietly fall back to 1, so absence is checked first.
  if (!r.Has(m, "bars")) r.Fail(P + "/bars", "missing (the loop length in bars is required)");
  int bars = r.Integer(m, "bars", P, 1, 1, 1024);
  const int loopSteps = bars * beatsPerBar * stepsPerBeat;
  // At tempo 120 with 4 steps per beat a step lasts 0.125 s, and 2 bars of 4 beats are 32 steps or
  // 4 s.
  const double stepSeconds = 60.0 / tempo / stepsPerBeat;
  const double length = loopSteps * stepSeconds;
  if (length > Synthesizer::MAX_LENGTH) r.Fail(P + "/bars", "the loop would be longer than the longest allowed clip");

  std::map<std::string, Instrument> instruments;
  if (!r.Has(m, "instruments") || !m.at("instruments").is_object() || m.at("instruments").empty())
    r.Fail(P + "/instruments", "expected an object of named instruments");
  for (auto it = m.at("instruments").begin(); it != m.at("instruments").end(); ++it) {
    std::string place = P + "/instruments/" + it.key();
    Instrument ins;
    // An instrument is either an object with a list of layers or, in short form, a single layer
    // written directly.
    if (it->is_object() && it->contains("layers")) {
      r.Keys(*it, place, {"layers"});
      const Json& arr = it->at("layers");
      if (!arr.is_array() || arr.empty()) r.Fail(place + "/layers", "expected an array of at least one layer");
      for (size_t i = 0; i < arr.size(); ++i)
        ins.layers.push_back(ParseLayer(r, arr[i], place + "/layers/" + std::to_string(i), true));
    } else {
      ins.layers.push_back(ParseLayer(r, *it, place, true));
    }
    instruments.emplace(it.key(), std::move(ins));
  }

  std::map<std::string, std::vector<std::string>> patterns;
  if (!r.Has(m, "patterns") || !m.at("patterns").is_object()) r.Fail(P + "/patterns", "expected an object of named patterns");
  for (auto it = m.at("patterns").begin(); it != m.at("patterns").end(); ++it) {
    if (!it->is_string()) r.Fail(P + "/patterns/" + it.key(), "expected a string of steps");
    // Split once here, since tracks may go through the same pattern many times.
    patterns[it.key()] = Tokens(it->get<std::string>());
  }

  if (!r.Has(m, "tracks") || !m.at("tracks").is_array() || m.at("tracks").empty())
    r.Fail(P + "/tracks", "expected an array of at least one track");
  const Json& tracks = m.at("tracks");
  const size_t frames = static_cast<size_t>(std::llround(length * RATE));
  if (plan) plan->frames = frames;
  uint32_t seed = static_cast<uint32_t>(r.Integer(root, "seed", "", 1, 0, 1 << 30));

  for (size_t ti = 0; ti < tracks.size(); ++ti) {
    const Json& t = tracks[ti];
    std::string place = P + "/tracks/" + std::to_string(ti);
    r.Keys(t, place, {"instrument", "sequence", "volume", "transpose"});
    std::string insName = r.String(t, "instrument", place);
    auto ins = instruments.find(insName);
    if (ins == instruments.end()) r.Fail(place + "/instrument", "no instrument \"" + insName + "\"");
    double volume = r.Number(t, "volume", place, 1, 0, 16);
    // Semitones become a frequency factor: 12 gives 2, and -12 gives 0.5.
    double transpose = std::pow(2.0, r.Number(t, "transpose", place, 0, -96, 96) / 12.0);
    if (!r.Has(t, "sequence") || !t.at("sequence").is_array() || t.at("sequence").empty())
      r.Fail(place + "/sequence", "expected an array of pattern names");

    // The track's steps: its sequence of patterns, repeated to fill the loop.
    std::vector<NoteEvent> notes;
    int step = 0;
    int pass = 0;
    // Later passes are cut where the loop ends: 12 steps in a loop of 32 play twice and then for 8
    // more steps. In the first pass, a pattern that crosses the end is an error.
    while (step < loopSteps) {
      int before = step;
      for (size_t si = 0; si < t.at("sequence").size() && step < loopSteps; ++si) {
        // The places in messages are only made for a message.
        auto sp = [&] { return place + "/sequence/" + std::to_string(si); };
        const Json& name = t.at("sequence")[si];
        if (!name.is_string()) r.Fail(sp(), "expected a pattern name");
        auto pat = patterns.find(name.get_ref<const std::string&>());
        if (pat == patterns.end()) r.Fail(sp(), "no pattern \"" + name.get<std::string>() + "\"");
        for (size_t k = 0; k < pat->second.size(); ++k, ++step) {
          const std::string& tok = pat->second[k];
          auto tp = [&] { return P + "/patterns/" + pat->first; };
          auto where = [&] { return "step " + std::to_string(k + 1) + " \"" + tok + "\""; };
          if (step >= loopSteps) {
            if (pass == 0) r.Fail(sp(), "the sequence runs past the end of the loop (" + std::to_string(loopSteps) + " steps)");
            break;
          }
          if (tok == ".") continue;
          if (tok == "-") {
            // The last note must end exactly at this step, so a rest in between makes the hold an
            // error. "C4 - -" is one note of 3 steps. The notes belong to the whole track, so a
            // hold may also open the next pattern.
            if (notes.empty() || notes.back().step + notes.back().steps != step)
              r.Fail(tp(), where() + ": a hold must follow a note or another hold");
            ++notes.back().steps;
            continue;
          }
          std::string pitch = tok;
          double velocity = 1;
          size_t colon = tok.find(':');
          if (colon != std::string::npos) {
            pitch = tok.substr(0, colon);
            char* end = nullptr;
            std::string vs = tok.substr(colon + 1);
            velocity = std::strtod(vs.c_str(), &end);
            // An empty text is tested separately, because strtod() then stops at the terminator
            // just as after a good number. The negated range also refuses NaN, for which each
            // comparison is false.
            if (vs.empty() || *end != '\0' || !(velocity >= 0 && velocity <= 16))
              r.Fail(tp(), where() + ": the volume after ':' must be a number from 0 to 16");
          }
          // Stays -1 for "x", which later selects the instrument's own pitch.
          double freq = -1;
          if (pitch != "x" && !NoteFrequency(pitch, freq))
            r.Fail(tp(), where() + ": expected a note such as C4, F#3 or Bb2, x, '.' (rest) or '-' (hold)");
          notes.push_back({step, 1, freq, velocity});
        }
      }
      ++pass;
      // Without this a sequence of empty patterns would keep the loop running forever.
      if (step == before) r.Fail(place + "/sequence", "its patterns have no steps");
    }

    // Without a plan the notes have served their purpose once they are checked.
    for (size_t ni = 0; plan && ni < notes.size(); ++ni) {
      const NoteEvent& n = notes[ni];
      // Computed from the step number and not by adding up rounded lengths, so rounding errors do
      // not build up along the loop.
      long long start = std::llround(n.step * stepSeconds * RATE);
      for (size_t li = 0; li < ins->second.layers.size(); ++li) {
        const Layer& l = ins->second.layers[li];
        double shift = std::pow(2.0, l.transpose / 12.0) * transpose;
        // A named note replaces the layer's freq. An "x" uses that freq, or without one white
        // noise for a noise layer and 440 Hz for the others.
        double f = n.freq > 0 ? n.freq * shift : (l.hasFreq ? l.freq * shift : (l.wave == Wave::Noise ? 0.0 : 440.0 * shift));
        // Keeps the slide's ratio at any pitch: a layer going from 400 to 100 Hz, played at 800
        // Hz, ends at 200 Hz.
        double fEnd = l.freqEnd > 0 && f > 0 ? f * l.freqEnd / l.freq : -1;
        // Track, note and layer all go into the seed, so a repeated note does not simply repeat
        // its noise.
        Voice v{f, fEnd, n.steps * stepSeconds, volume * n.velocity,
                Hash(Hash(seed, static_cast<uint32_t>(ti)), static_cast<uint32_t>(ni * 31 + li))};
        // Music always wraps, so the release of the last notes sounds over the start of the loop.
        plan->strokes.push_back({l, v, start, true});
      }
    }
  }
  ReadLevels(r, root, "", plan);
  return frames;
}

size_t Read(const Json& recipe, const AssetContext& ctx, SynthesisPlan* plan) {
  Reader r(ctx);
  r.Object(recipe, "");
  bool effect = recipe.contains("layers"), music = recipe.contains("music");
  // Equal means both or neither; the message tells which.
  if (effect == music)
    r.Fail("", effect ? "has both \"layers\" and \"music\"; a sound is one or the other"
                      : "expected \"layers\" (a sound effect) or \"music\" (a looping track)");
  return effect ? ReadEffect(r, recipe, plan) : ReadMusic(r, recipe, plan);
}

}  // namespace

SynthesisJob::SynthesisJob(const Json& recipe, const AssetContext& ctx) : _plan(std::make_unique<SynthesisPlan>()) {
  // The plan has to be filled first, as it gives the buffer its size.
  Read(recipe, ctx, _plan.get());
  _out.assign(_plan->frames, 0.0f);
}

// Deleting the plan needs its full type, which is defined in this source file.
SynthesisJob::~SynthesisJob() = default;

size_t SynthesisJob::FrameCount() const { return _plan->frames; }

// Renders at most `strokes` strokes and returns true once the samples are final. The call that
// adds the last stroke also applies the levels, so work can be spread over calls of any size.
bool SynthesisJob::Step(size_t strokes) {
  const auto& all = _plan->strokes;
  for (; _next < all.size() && strokes > 0; ++_next, --strokes) {
    const SynthesisPlan::Stroke& s = all[_next];
    RenderLayer(s.layer, s.voice, _out, s.start, s.wrap);
  }
  if (_next < all.size()) return false;
  // Levels scale the buffer in place, so a further call after the end must not apply them again.
  if (!_leveled) {
    ApplyLevels(*_plan, _out);
    _leveled = true;
  }
  return true;
}

// Finishes what earlier Step() calls left over. The buffer is moved out, so take it only once per
// job.
std::vector<float> SynthesisJob::Take() {
  while (!Step(SIZE_MAX)) {
  }
  return std::move(_out);
}

std::vector<float> Synthesizer::Render(const Json& recipe, const AssetContext& ctx) {
  return SynthesisJob(recipe, ctx).Take();
}

// Makes the same checks as a render and returns the length in samples, without building a plan or
// a buffer.
size_t Synthesizer::Check(const Json& recipe, const AssetContext& ctx) { return Read(recipe, ctx, nullptr); }

}  // namespace platform
