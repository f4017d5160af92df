// Clips loaded while nothing can be heard: checked at load, synthesised when
// first mixed, and then exactly what an immediate render makes; a synthesis
// in slices, and clips made in the background while they already play.

#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioFacility.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/audio/Synthesizer.h"
#include "platform/core/Backends.h"

using namespace platform;
using testing_support::TestEngine;

// Renders each recipe in the Sfx and Music fixture folders directly with Synthesizer and compares
// it with the clip that Resources loads from the same file. The engine must be inaudible first,
// since that is the state in which the clip is loaded here.
TEST(AudioClip, HeadlessClipsKnowTheirLengthAtLoadAndSynthesiseTheSameSamplesLater) {
  TestEngine t({.content = "audio"});
  ASSERT_FALSE(AudioFacility::Current()->Audible());
  int recipes = 0;
  for (const char* folder : {"Sfx", "Music"}) {
    for (const auto& entry : std::filesystem::directory_iterator(testing_support::FixturePath("audio") + "/" + folder)) {
      std::string path = std::string(folder) + "/" + entry.path().stem().string();
      SCOPED_TRACE(path);
      auto clip = Resources::Require<AudioClip>(path);
      Json recipe = Json::parse(std::ifstream(entry.path()));
      std::vector<float> rendered = Synthesizer::Render(recipe, AssetContext{path, entry.path().string()});
      // The length is compared before this test first calls Samples(), so it has to be right
      // without them.
      ASSERT_EQ(clip->FrameCount(), rendered.size());
      ASSERT_EQ(std::vector<float>(clip->Samples(), clip->Samples() + clip->FrameCount()), rendered);
      ++recipes;
    }
  }
  // With empty folders the loops would compare nothing and still pass.
  EXPECT_GE(recipes, 3);
}

namespace {
// Every recipe of the fixture folder with its rendered samples.
std::vector<std::pair<std::string, Json>> Recipes() {
  std::vector<std::pair<std::string, Json>> out;
  for (const char* folder : {"Sfx", "Music"})
    for (const auto& entry : std::filesystem::directory_iterator(testing_support::FixturePath("audio") + "/" + folder))
      out.emplace_back(std::string(folder) + "/" + entry.path().stem().string(), Json::parse(std::ifstream(entry.path())));
  return out;
}

// A device that takes whatever is mixed (the clips count as audible).
class Listening : public AudioBackend {
 public:
  bool WantsOutput() override { return true; }
  void Submit(const float* samples, int frames) override {
    for (int i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(samples[i]));
  }
  static inline float peak = 0;
};
ZK_BACKEND(AudioBackend, "test-listening", [](BackendContext&) -> std::unique_ptr<AudioBackend> {
  return std::make_unique<Listening>();
});
}  // namespace

TEST(AudioClip, ASynthesisInSlicesMakesExactlyTheSamplesOfOneRender) {
  for (const auto& [path, recipe] : Recipes()) {
    SCOPED_TRACE(path);
    AssetContext ctx{path, path + ".json"};
    std::vector<float> whole = Synthesizer::Render(recipe, ctx);
    SynthesisJob job(recipe, ctx);
    ASSERT_EQ(job.FrameCount(), whole.size());
    int slices = 1;
    while (!job.Step(1)) ++slices;
    EXPECT_EQ(job.Take(), whole);
    EXPECT_GE(slices, 1);
  }
}

TEST(AudioClip, BackgroundSynthesisQueuesClipsPlaysThemSilentUntilMadeAndKeepsTheirTiming) {
  AudioClip::SetBackgroundSynthesis(true);
  {
    TestEngine t({.content = "audio", .backends = {.audio = "test-listening"}});
    ASSERT_TRUE(AudioFacility::Current()->Audible());
    auto music = Resources::Require<AudioClip>("Music/loop");
    auto blip = Resources::Require<AudioClip>("Sfx/blip");
    EXPECT_FALSE(music->Ready());
    EXPECT_FALSE(blip->Ready());

    // Played before its samples are in: silent, but its time runs as usual.
    auto* s = Object::Create("Speaker")->Add<SoundPlayer>();
    s->SetClip(blip);
    s->Play();
    Listening::peak = 0;
    t.engine().RunFrames(2);
    EXPECT_EQ(Listening::peak, 0.0f);
    EXPECT_TRUE(s->IsPlaying());
    t.engine().RunSeconds(blip->Length());
    EXPECT_FALSE(s->IsPlaying());

    // A tiny budget still makes progress; the shortest clip comes first.
    EXPECT_TRUE(AudioClip::SynthesiseSome(0));
    while (!blip->Ready()) ASSERT_TRUE(AudioClip::SynthesiseSome(0));
    EXPECT_FALSE(music->Ready());
    while (AudioClip::SynthesiseSome(0.001)) {
    }
    ASSERT_TRUE(music->Ready());
    AssetContext ctx{"Music/loop", "loop.json"};
    Json recipe = Json::parse(std::ifstream(testing_support::FixturePath("audio") + "/Music/loop.json"));
    EXPECT_EQ(std::vector<float>(music->Samples(), music->Samples() + music->FrameCount()),
              Synthesizer::Render(recipe, ctx));

    s->Play();
    t.engine().RunFrames(3);
    EXPECT_GT(Listening::peak, 0.0f);  // made: now it sounds
  }
  AudioClip::SetBackgroundSynthesis(false);
  EXPECT_FALSE(AudioClip::SynthesiseSome(1));
}
