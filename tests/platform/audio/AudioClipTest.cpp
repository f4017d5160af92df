// Clips loaded while nothing can be heard: checked at load, synthesised when
// first mixed, and then exactly what an immediate render makes.

#include "platform/audio/AudioClip.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/audio/AudioFacility.h"
#include "platform/audio/Synthesizer.h"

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
