// The mix: group decibels reach the samples, the limiter, and the hand-over
// of each frame's mix to the backend.

#include "platform/audio/AudioFacility.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/core/Presence.h"
#include "platform/core/Time.h"

using namespace platform;
using testing_support::TestEngine;

namespace {
std::shared_ptr<AudioClip> Level(float value, float seconds = 2) {
  return AudioClip::FromSamples(std::vector<float>(static_cast<size_t>(seconds * AudioClip::SAMPLE_RATE), value));
}
SoundPlayer* Speaker(std::shared_ptr<AudioClip> clip, const std::shared_ptr<SoundMixer>& mixer, const char* group) {
  auto* s = Object::Create("Speaker")->Add<SoundPlayer>();
  s->SetClip(std::move(clip));
  EXPECT_TRUE(s->SetOutput(mixer, group));
  s->Play();
  return s;
}
float Mixed() {
  std::vector<float> out(256);
  AudioFacility::Current()->MixInto(out.data(), static_cast<int>(out.size()));
  return out.back();
}

// Keeps what the facility hands over, as a device would receive it.
class Recording : public AudioBackend {
 public:
  explicit Recording(std::vector<float>& into) : _into(into) {}
  bool WantsOutput() override { return true; }
  void Submit(const float* samples, int frames) override { _into.insert(_into.end(), samples, samples + frames); }

 private:
  std::vector<float>& _into;
};
}  // namespace

TEST(AudioFacility, GroupDecibelsReachTheMixedSamples) {
  TestEngine t({.content = "audio"});
  auto mixer = Resources::Require<SoundMixer>("Audio/TestMixer");
  SoundPlayer* sfx = Speaker(Level(0.5f), mixer, "Sfx");  // the group sits at -6 dB
  EXPECT_NEAR(Mixed(), 0.25f, 0.002f);

  sfx->SetVolume(0.5f);
  Mixed();  // the change glides in over one block
  EXPECT_NEAR(Mixed(), 0.125f, 0.001f);

  ASSERT_TRUE(mixer->SetParameterDb("MasterVolume", -6.0206f));
  Mixed();
  EXPECT_NEAR(Mixed(), 0.0625f, 0.001f);

  SoundPlayer* music = Speaker(Level(0.5f), mixer, "Music");  // -10 dB from MusicVolume
  sfx->Stop();
  EXPECT_NEAR(Mixed(), 0.5f * SoundMixer::DbToGain(-16.0206f), 0.001f);
  mixer->SetParameterDb("MusicVolume", SoundMixer::SILENCE_DB);
  Mixed();
  EXPECT_EQ(Mixed(), 0.0f);
  EXPECT_TRUE(music->IsPlaying());  // silent, not stopped
}

// Away from the game (unfocused, minimised, a hidden tab) nothing is heard;
// the sources play on and are heard again on return.
TEST(AudioFacility, SilentWhileThePlayerIsAway) {
  TestEngine t;
  SoundPlayer* s = Speaker(Level(0.5f), nullptr, "");
  EXPECT_NEAR(Mixed(), 0.5f, 1e-4);
  for (auto away : {+[] { Presence::SetFocused(false); }, +[] { Presence::SetVisible(false); }}) {
    away();
    Mixed();  // glides down over one block
    EXPECT_EQ(Mixed(), 0.0f);
    EXPECT_TRUE(s->IsPlaying());
    Presence::SetFocused(true);
    Presence::SetVisible(true);
    Mixed();
    EXPECT_NEAR(Mixed(), 0.5f, 1e-4);
  }
}

TEST(AudioFacility, LoudMixesAreLimitedAndQuietOnesPassUnchanged) {
  TestEngine t;
  for (int i = 0; i < 4; ++i) Speaker(Level(0.9f), nullptr, "");
  std::vector<float> out(512);
  AudioFacility::Current()->MixInto(out.data(), 512);
  for (float s : out) {
    EXPECT_LE(s, 1.0f);
    EXPECT_GT(s, AudioFacility::LIMIT_KNEE);
  }
  Speaker(Level(-1.0f), nullptr, "");  // one negative clip
  for (int i = 0; i < 3; ++i) Speaker(Level(-0.9f), nullptr, "");
  AudioFacility::Current()->MixInto(out.data(), 512);
  EXPECT_NEAR(out.back(), -0.1f, 1e-4);  // 3.6 - 1 - 2.7: below the knee, untouched

  // Nonsense settings never put NaN or infinity into the output.
  SoundPlayer* odd = Speaker(Level(0.5f, 0.1f), nullptr, "");
  odd->SetVolume(std::nanf(""));
  odd->SetPitch(std::numeric_limits<float>::infinity());
  SoundPlayer* loud = Speaker(Level(0.5f), nullptr, "");
  loud->SetVolume(std::numeric_limits<float>::infinity());
  loud->SetPitch(std::nanf(""));
  AudioFacility::Current()->MixInto(out.data(), 512);
  for (float v : out) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.0f) << v;
  EXPECT_FALSE(odd->IsPlaying());  // 0.1 s at the fastest pitch, 16: over within the block
  EXPECT_TRUE(loud->IsPlaying());
}

TEST(AudioFacility, EachFrameHandsTheBackendTheUnscaledFramesWorthOfMix) {
  TestEngine t({.content = "audio"});
  std::vector<float> received;
  AudioFacility::Current()->SetBackend(std::make_unique<Recording>(received));
  Time::SetTimeScale(0);
  t.Frame();
  EXPECT_TRUE(received.empty());  // nothing played yet: the device stays closed

  auto clip = Resources::Require<AudioClip>("Sfx/blip");
  auto* s = Object::Create("Speaker")->Add<SoundPlayer>();
  s->SetClip(clip);
  s->Play();
  t.Frames(60);
  EXPECT_EQ(received.size(), 60u * 800u);
  EXPECT_FALSE(s->IsPlaying());
  // The clip at the start, silence after it.
  float peak = 0;
  for (size_t i = 0; i < clip->FrameCount(); ++i) peak = std::max(peak, std::fabs(received[i]));
  EXPECT_GT(peak, 0.1f);
  for (size_t i = clip->FrameCount() + 1; i < received.size(); ++i) ASSERT_EQ(received[i], 0.0f) << i;
}

namespace {
// A backend that mixes by itself: keeps the voice lists it is handed.
class VoiceMixing : public AudioBackend {
 public:
  bool WantsOutput() override { return true; }
  void Submit(const float*, int) override { ++submits; }
  bool MixesVoices() const override { return true; }
  void Voices(const Voice* voices, size_t count) override { frames.emplace_back(voices, voices + count); }
  std::vector<std::vector<Voice>> frames;
  int submits = 0;
};
}  // namespace

TEST(AudioFacility, ABackendThatMixesGetsTheVoicesEachFrameInsteadOfSamples) {
  TestEngine t({.content = "audio"});
  auto* backend = new VoiceMixing;
  AudioFacility::Current()->SetBackend(std::unique_ptr<AudioBackend>(backend));
  auto mixer = Resources::Require<SoundMixer>("Audio/TestMixer");
  auto shortClip = Level(0.5f, 0.1f);
  SoundPlayer* a = Speaker(shortClip, mixer, "Sfx");  // the group sits at -6 dB
  SoundPlayer* b = Speaker(Level(0.5f), mixer, "Sfx");
  b->loop = true;
  b->pitch = 2;
  t.engine().RunFrames(2);
  ASSERT_FALSE(backend->frames.empty());
  EXPECT_EQ(backend->submits, 0);
  const auto& two = backend->frames.back();
  ASSERT_EQ(two.size(), 2u);
  EXPECT_NE(two[0].id, two[1].id);
  for (const auto& v : two) {
    EXPECT_NEAR(v.gain, 0.5f, 0.01f);  // -6 dB
    EXPECT_GT(v.position, 0.0);        // the facility's time still runs
  }
  const auto& looped = two[0].clip == shortClip.get() ? two[1] : two[0];
  EXPECT_TRUE(looped.loop);
  EXPECT_DOUBLE_EQ(looped.step, 2.0);

  // The short one ends, the other is stopped: each leaves the list; a new
  // start of the same source is a new voice.
  t.engine().RunSeconds(0.2);
  ASSERT_EQ(backend->frames.back().size(), 1u);
  const uint32_t before = backend->frames.back()[0].id;
  b->Stop();
  t.engine().RunFrames(1);
  EXPECT_TRUE(backend->frames.back().empty());
  b->Play();
  t.engine().RunFrames(2);
  ASSERT_EQ(backend->frames.back().size(), 1u);
  EXPECT_NE(backend->frames.back()[0].id, before);
  (void)a;
}
