// Recipes: lengths, that they sound, what each feature does to the signal,
// seamless music loops, and the errors malformed recipes give.

#include "platform/audio/Synthesizer.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/audio/AudioClip.h"

using namespace platform;
using testing_support::TestEngine;

namespace {
constexpr double RATE = AudioClip::SAMPLE_RATE;

std::vector<float> Render(const char* recipe) {
  AssetContext ctx{"Inline", "Inline.json"};
  return Synthesizer::Render(Json::parse(recipe), ctx);
}
float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  float p = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}
double Rms(const std::vector<float>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}
// Rising zero crossings per second in [from, to) seconds.
double Frequency(const std::vector<float>& s, double from, double to) {
  size_t a = static_cast<size_t>(from * RATE), b = static_cast<size_t>(to * RATE);
  int crossings = 0;
  for (size_t i = a + 1; i < b; ++i) crossings += s[i - 1] < 0 && s[i] >= 0;
  return crossings / (to - from);
}
}  // namespace

TEST(Synthesizer, EffectsLastAsLongAsTheirLayersAndSound) {
  TestEngine t({.content = "audio"});
  struct Case {
    const char* path;
    float length;  // start + duration + release of the last layer to end
  };
  for (Case c : {Case{"Sfx/blip", 0.12f}, Case{"Sfx/boom", 0.6f}, Case{"Sfx/explosion-1", 0.6f}}) {
    SCOPED_TRACE(c.path);
    auto clip = Resources::Require<AudioClip>(c.path);
    EXPECT_NEAR(clip->Length(), c.length, 1e-4);
    std::vector<float> s(clip->Samples(), clip->Samples() + clip->FrameCount());
    EXPECT_GT(Rms(s, 0, s.size() / 2), 0.02);
    EXPECT_LE(Peak(s), 1.0f);
    EXPECT_LT(Peak(s, s.size() - 10), 0.01f);  // released to silence at the end
  }
  auto boom = Resources::Require<AudioClip>("Sfx/boom");
  std::vector<float> s(boom->Samples(), boom->Samples() + boom->FrameCount());
  EXPECT_NEAR(Peak(s), 0.9f, 1e-4);  // "normalize": 0.9
}

TEST(Synthesizer, OscillatorsSlidesAndFiltersShapeTheSignal) {
  auto sine = Render(R"({"layers":[{"wave":"sine","freq":1000,"duration":1,"envelope":{"attack":0,"release":0}}]})");
  ASSERT_EQ(sine.size(), 48000u);
  EXPECT_NEAR(Frequency(sine, 0.1, 0.9), 1000, 2);
  EXPECT_NEAR(Rms(sine, 4800, 43200), 1 / std::sqrt(2.0), 0.01);

  auto square = Render(R"({"layers":[{"wave":"square","duty":0.25,"freq":100,"duration":1,"envelope":{"attack":0}}]})");
  size_t high = 0;
  for (size_t i = 4800; i < 43200; ++i) high += square[i] > 0;
  EXPECT_NEAR(high / 38400.0, 0.25, 0.01);

  for (const char* wave : {"saw", "triangle"}) {
    SCOPED_TRACE(wave);
    auto w = Render((std::string(R"({"layers":[{"wave":")") + wave + R"(","freq":250,"duration":1}]})").c_str());
    EXPECT_NEAR(Frequency(w, 0.1, 0.9), 250, 2);
    EXPECT_GT(Peak(w), 0.9f);
  }

  // Exponential slide 100 -> 400 Hz over 1 s: 200 Hz half way.
  auto slide = Render(R"({"layers":[{"wave":"sine","freq":100,"freqEnd":400,"duration":1}]})");
  EXPECT_NEAR(Frequency(slide, 0.45, 0.55), 200, 12);
  EXPECT_NEAR(Frequency(slide, 0.9, 1.0), 400 * std::pow(2.0, -0.1), 20);

  // A low-pass keeps the slow part of noise: far less sample-to-sample change.
  auto roughness = [](const std::vector<float>& s) {
    double d = 0;
    for (size_t i = 1; i < s.size(); ++i) d += std::fabs(s[i] - s[i - 1]);
    return d / static_cast<double>(s.size());
  };
  auto white = Render(R"({"layers":[{"wave":"noise","duration":0.5}]})");
  auto dull = Render(R"({"layers":[{"wave":"noise","duration":0.5,"filter":{"type":"lowpass","cutoff":500}}]})");
  auto thin = Render(R"({"layers":[{"wave":"sine","freq":100,"duration":0.5,"filter":{"type":"highpass","cutoff":2000}}]})");
  EXPECT_LT(roughness(dull), roughness(white) / 5);
  EXPECT_LT(Rms(thin, 4800, 19200), 0.02);

  // Attack, decay to sustain, then release after the duration.
  auto env = Render(
      R"({"layers":[{"wave":"square","freq":50,"duration":0.5,"envelope":{"attack":0.1,"decay":0.1,"sustain":0.5,"release":0.2}}]})");
  EXPECT_EQ(env.size(), static_cast<size_t>(0.7 * RATE));
  EXPECT_NEAR(Peak(env, 0, 2400), 0.5f, 0.05f);                  // half way up the attack
  EXPECT_NEAR(Peak(env, 14400, 19200), 0.5f, 0.02f);             // sustaining
  EXPECT_NEAR(Peak(env, 28800, 29800), 0.25f, 0.03f);            // half way through the release

  // Layers add; "length" cuts; "volume" scales.
  auto two = Render(R"({"layers":[{"wave":"sine","freq":300,"duration":0.2},{"wave":"sine","freq":300,"duration":0.2}],"length":0.1,"volume":0.5})");
  EXPECT_EQ(two.size(), 4800u);
  EXPECT_NEAR(Peak(two), 1.0f, 0.01f);
}

TEST(Synthesizer, MusicLoopsForExactlyItsBarsAndJoinsSeamlessly) {
  TestEngine t({.content = "audio"});
  auto clip = Resources::Require<AudioClip>("Music/loop");
  // 2 bars of 4 beats at 120 beats a minute.
  EXPECT_EQ(clip->FrameCount(), static_cast<size_t>(4 * RATE));
  std::vector<float> s(clip->Samples(), clip->Samples() + clip->FrameCount());
  for (int beat = 0; beat < 8; ++beat) {
    size_t a = static_cast<size_t>(beat * 0.5 * RATE);
    EXPECT_GT(Rms(s, a, a + 12000), 0.02) << "beat " << beat;
  }
  // Tails that run past the end continue at the start: the jump across the
  // loop point is no larger than the jumps inside the music.
  float biggestStep = 0;
  for (size_t i = 1; i < s.size(); ++i) biggestStep = std::max(biggestStep, std::fabs(s[i] - s[i - 1]));
  EXPECT_LE(std::fabs(s.front() - s.back()), biggestStep);
  // The bass's last note rings over the loop point into the first samples.
  auto noWrap = Render(R"({"music":{"tempo":120,"bars":1,"instruments":{"pad":{"wave":"sine","freq":220,"envelope":{"release":0.5}}},
                        "patterns":{"p":". . . . . . . . . . . . . . . x"},"tracks":[{"instrument":"pad","sequence":["p"]}]}})");
  EXPECT_EQ(noWrap.size(), static_cast<size_t>(2 * RATE));
  EXPECT_GT(Peak(noWrap, 0, 4800), 0.3f);

  // The same recipe always gives the same samples, and the second load is shared.
  auto again = Resources::Require<AudioClip>("Music/loop");
  EXPECT_EQ(again->Samples(), clip->Samples());

  // The documented example: 8 bars of 4 beats at 112 beats a minute.
  auto example = Resources::Require<AudioClip>("Music/example");
  EXPECT_EQ(example->FrameCount(), static_cast<size_t>(std::llround(8 * 4 * 60.0 / 112 * RATE)));
  std::vector<float> e(example->Samples(), example->Samples() + example->FrameCount());
  EXPECT_GT(Rms(e, 0, e.size()), 0.05);
  EXPECT_LE(Peak(e), 1.0f);
}

TEST(Synthesizer, MalformedRecipesNameTheFileAndThePlace) {
  TestEngine t({.content = "audio"});
  struct Case {
    const char* path;
    const char* place;
    const char* fragment;
  };
  const Case cases[] = {
      {"Bad/BadWave", "/layers/1/wave", "\"sinus\""},
      {"Bad/BadEnvelope", "/layers/0/envelope/sustain", "at most 1"},
      {"Bad/UnknownKey", "/layers/0/frequency", "unknown key"},
      {"Bad/BadNote", "/music/patterns/a", "step 3 \"H2\""},
      {"Bad/MissingPattern", "/music/tracks/0/sequence/1", "no pattern \"b\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      Resources::Load<AudioClip>(c.path);
      ADD_FAILURE() << "expected a ContentError";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.File(), std::string(c.path) + ".json");
      EXPECT_EQ(e.Place(), c.place);
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
  struct Inline {
    const char* recipe;
    const char* place;
  };
  const Inline inlines[] = {
      {R"({"layers":[]})", "/layers"},
      {R"({})", ""},
      {R"({"layers":[{"wave":"sine"}]})", "/layers/0/duration"},
      {R"({"layers":[{"wave":"sine","duration":1,"freqEnd":100}]})", "/layers/0/freqEnd"},
      {R"({"music":{"tempo":120,"bars":1,"instruments":{"a":{"wave":"saw"}},"patterns":{"p":"- C2"},"tracks":[{"instrument":"a","sequence":["p"]}]}})",
       "/music/patterns/p"},
      {R"({"music":{"tempo":120,"bars":1,"instruments":{"a":{"wave":"saw"}},"patterns":{"p":""},"tracks":[{"instrument":"a","sequence":["p"]}]}})",
       "/music/tracks/0/sequence"},
      {R"({"music":{"tempo":120,"bars":1,"instruments":{"a":{"wave":"saw"}},"patterns":{"p":"C2 . . . . . . . . . . . . . . . ."},"tracks":[{"instrument":"b","sequence":["p"]}]}})",
       "/music/tracks/0/instrument"},
  };
  for (const auto& c : inlines) {
    SCOPED_TRACE(c.recipe);
    try {
      Render(c.recipe);
      ADD_FAILURE() << "expected a ContentError";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.Place(), c.place) << e.what();
    }
  }
}
