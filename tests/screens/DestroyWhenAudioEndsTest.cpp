// A one-shot sound object lives for the length of the clip it chose,
// measured in real time.

#include "game/screens/DestroyWhenAudioEnds.h"

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "game/screens/AudioClipRandomiser.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

using namespace platform;
using testing_support::TestEngine;

TEST(DestroyWhenAudioEnds, LivesForTheChosenClipInRealTimeEvenWhenTimeStands) {
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing_support::TestEngineOptions options;
    options.seed = seed;
    TestEngine t(options);
    auto shortClip = AudioClip::FromSamples(std::vector<float>(AudioClip::SAMPLE_RATE * 4 / 10));
    auto longClip = AudioClip::FromSamples(std::vector<float>(AudioClip::SAMPLE_RATE * 12 / 10));
    Time::SetTimeScale(0);
    Object* raw = Object::Create("sound");
    raw->SetActive(false);
    auto* source = raw->Add<SoundPlayer>();
    source->playOnEnable = true;
    raw->Add<zarnock::AudioClipRandomiser>()->audioClips = {shortClip, longClip};
    raw->Add<zarnock::DestroyWhenAudioEnds>();
    raw->SetActive(true);
    float length = source->Clip()->Length();
    Ref<Object> o = raw;
    float start = Time::RealTime();
    ASSERT_TRUE(t.RunUntil([&] { return !o; }, 200));
    // The wait starts in the object's first frame and ends at a frame.
    float lived = Time::RealTime() - start;
    EXPECT_GE(lived, length);
    EXPECT_LE(lived, length + 2.5f / 60);
  }
}
