// Cost of the audio facility: synthesising a minute of music from a recipe
// (done once per recipe when its clip loads) and mixing a frame's worth of
// playing sources through mixer groups (done every frame in window mode).

#include <benchmark/benchmark.h>

#include "BenchEngine.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioFacility.h"
#include "platform/audio/SoundMixer.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/audio/Synthesizer.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace {

using namespace platform;

// 30 bars at 120 beats a minute: 60 seconds, four busy tracks.
Json MinuteOfMusic() {
  // Sixty seconds follows from four beats a bar: 30 bars * 4 beats * 0.5 s. The four patterns hold
  // 16 entries each, so changing one pattern's length puts it out of step with the others.
  return Json::parse(R"({
    "kind": "sound",
    "music": {
      "tempo": 120, "bars": 30,
      "instruments": {
        "bass": { "wave": "saw", "volume": 0.3, "envelope": { "decay": 0.1, "sustain": 0.6, "release": 0.2 },
                  "filter": { "type": "lowpass", "cutoff": 1500, "cutoffEnd": 300, "sweepTime": 0.25 } },
        "lead": { "layers": [ { "wave": "square", "duty": 0.25, "volume": 0.15, "envelope": { "release": 0.3 } },
                              { "wave": "triangle", "volume": 0.2, "transpose": -12 } ] },
        "kick": { "wave": "sine", "freq": 150, "freqEnd": 40, "slideTime": 0.08,
                  "envelope": { "decay": 0.15, "sustain": 0, "release": 0.05 } },
        "hat": { "wave": "noise", "volume": 0.1, "envelope": { "decay": 0.04, "sustain": 0 },
                 "filter": { "type": "highpass", "cutoff": 7000 } }
      },
      "patterns": {
        "bass": "C2 - C2 - Eb2 - C2 - G1 - G1 - Bb1 - C2 -",
        "lead": "G4 - - - Eb4 - C4 - D4 - - - Bb3 - - -",
        "beat": "x . . . x . . . x . . . x . x .",
        "hats": "x x x x x x x x x x x x x x x x"
      },
      "tracks": [
        { "instrument": "bass", "sequence": ["bass"] },
        { "instrument": "lead", "sequence": ["lead"] },
        { "instrument": "kick", "sequence": ["beat"] },
        { "instrument": "hat", "sequence": ["hats"] }
      ]
    }
  })");
}

void SynthesiseMinuteOfMusic(benchmark::State& state) {
  // Parsed once before the loop, so the timing covers rendering and not JSON parsing.
  Json recipe = MinuteOfMusic();
  AssetContext ctx{"Bench/Music", "Bench/Music.json"};
  for (auto _ : state) {
    // The result is local to the loop body, so releasing it is timed along with the rendering.
    auto samples = Synthesizer::Render(recipe, ctx);
    benchmark::DoNotOptimize(samples.data());
  }
}
BENCHMARK(SynthesiseMinuteOfMusic)->Unit(benchmark::kMillisecond);

void MixOneFrame(benchmark::State& state) {
  // Comes first because creating objects and asking for the current audio facility need a started
  // engine; as the first local it is also destroyed last.
  bench_support::BenchEngine bench;
  auto mixer = std::make_shared<SoundMixer>();
  int master = mixer->AddGroup("Master");
  mixer->AddGroup("Sfx", master, -6);
  auto clip = AudioClip::FromSamples(std::vector<float>(AudioClip::SAMPLE_RATE * 4, 0.1f));
  for (int64_t i = 0; i < state.range(0); ++i) {
    auto* s = Object::Create("Speaker")->Add<SoundPlayer>();
    s->SetClip(clip);
    // Looping keeps every source playing however many iterations run; a clip that ran out would
    // leave later iterations with less to mix.
    s->SetLoop(true);
    // Gives each source its own pitch: 0.8 for the first, 1.11 for the last of 32.
    s->SetPitch(0.8f + 0.01f * static_cast<float>(i));
    // The group is found by name, so this string must match the one given to AddGroup above.
    s->SetOutput(mixer, "Sfx");
    s->Play();
  }
  // Integer division drops any remainder: a rate of 48000 would give 333 values.
  std::vector<float> out(AudioFacility::OUTPUT_RATE / 144);
  for (auto _ : state) {
    AudioFacility::Current()->MixInto(out.data(), static_cast<int>(out.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel("one 144 fps frame of mix");
}
// The argument is the number of sources; comparing 8 with 32 separates the cost per source from
// the fixed cost of a mix.
BENCHMARK(MixOneFrame)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
