// A one-shot sound object picks a random clip each time it is enabled and
// restarts its source on it.

#include "game/screens/AudioClipRandomiser.h"

#include <set>

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/core/Object.h"

using namespace platform;
using testing_support::TestEngine;
using zarnock::AudioClipRandomiser;

TEST(AudioClipRandomiser, EachEnablePicksAClipAndPlaysItFromTheStart) {
  TestEngine t;
  auto a = AudioClip::FromSamples(std::vector<float>(4800), AudioClip::SAMPLE_RATE, "a");
  auto b = AudioClip::FromSamples(std::vector<float>(9600), AudioClip::SAMPLE_RATE, "b");
  Object* o = Object::Create("sound");
  // The object stays inactive while it is built, so its first enable comes inside the loop, when
  // the source and both clips are in place.
  o->SetActive(false);
  auto* source = o->Add<SoundPlayer>();
  source->playOnEnable = true;
  o->Add<AudioClipRandomiser>()->audioClips = {a, b};
  std::set<const AudioClip*> seen;
  for (int i = 0; i < 20; ++i) {
    o->SetActive(true);
    ASSERT_TRUE(source->Clip() == a || source->Clip() == b);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->PlaybackTime(), 0);
    seen.insert(source->Clip().get());
    o->SetActive(false);
  }
  // Both clips must turn up within twenty enables. If each were equally likely, all twenty picks
  // would agree only about once in 524,288 runs (2 / 2^20).
  EXPECT_EQ(seen.size(), 2u);
}
