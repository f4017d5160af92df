// The game's sound on the real content: every sound the game plays exists,
// varies where it repeats and plays through the right mixer group; a busy
// moment mixes without piling into the limiter; the music loops without a
// click and fades as the screens ask.

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "game/gameplay/GameConfig.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Sticky.h"
#include "game/screens/AudioClipRandomiser.h"
#include "game/screens/DestroyWhenAudioEnds.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioFacility.h"
#include "platform/audio/SoundMixer.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "vantrel/SoundController.h"

using namespace platform;
using testing_support::TestEngine;

namespace {

constexpr const char* MIXER = "Audio/MasterMixer";
constexpr int RATE = AudioFacility::OUTPUT_RATE;

struct Stats {
  float peak = 0;      // after the limiter
  float prePeak = 0;   // before it, recovered by undoing the limiter's curve
  double rms = 0;
  double overKnee = 0;  // share of samples the limiter bent
};

// The limiter is a monotonic curve above its knee, so its input can be read
// back from its output.
float UndoLimit(float y) {
  constexpr float knee = AudioFacility::LIMIT_KNEE;
  float a = std::fabs(y);
  if (a <= knee) return a;
  float t = std::min((a - knee) / (1.0f - knee), 0.999999f);
  return knee + (1.0f - knee) * std::atanh(t);
}

Stats Measure(const std::vector<float>& x) {
  Stats s;
  double e = 0;
  size_t over = 0;
  for (float v : x) {
    s.peak = std::max(s.peak, std::fabs(v));
    s.prePeak = std::max(s.prePeak, UndoLimit(v));
    e += static_cast<double>(v) * v;
    if (std::fabs(v) > AudioFacility::LIMIT_KNEE) ++over;
  }
  s.rms = x.empty() ? 0 : std::sqrt(e / static_cast<double>(x.size()));
  s.overKnee = x.empty() ? 0 : static_cast<double>(over) / static_cast<double>(x.size());
  return s;
}

std::vector<float> Mix(double seconds) {
  std::vector<float> out(static_cast<size_t>(seconds * RATE));
  AudioFacility::Current()->MixInto(out.data(), static_cast<int>(out.size()));
  return out;
}

bool OnGroup(const SoundPlayer& s, const char* group) {
  return s.outputGroup.mixer == Resources::Require<SoundMixer>(MIXER) &&
         s.outputGroup.group == s.outputGroup.mixer->FindGroup(group);
}

Object* Spawn(const char* path, Vec3 at = {}) {
  return Object::CreateFrom(*Resources::Require<Template>(path), at, Quat{});
}

const char* const ONE_SHOTS[] = {"Effects/BoomSoundPlayer", "Effects/BoomSoundTNT", "Effects/BoomSoundSticky",
                                 "Effects/TurretBulletSoundSpawn", "Effects/TurretBulletSoundCollide"};

const char* const STICKY_BODIES[] = {"Content/TrashSmall1",  "Content/TrashSmall2",  "Content/TrashSmall3",
                                     "Content/TrashMedium1", "Content/TrashMedium2", "Content/TrashMedium3",
                                     "Content/TrashLarge1",  "Content/TrashLarge2",  "Content/TrashLarge3",
                                     "Content/TNT",          "Content/Turret"};

}  // namespace

TEST(GameSound, EveryNamedSoundIsRegisteredWithItsVariantsOnTheEffectsGroup) {
  TestEngine t;
  struct Case {
    const char* name;
    size_t variants;
  };
  for (const Case& c : {Case{"thrusters", 2}, Case{"player-boom", 3}, Case{"ui-hover", 1}, Case{"ui-click", 1}}) {
    SCOPED_TRACE(c.name);
    std::set<const SoundPlayer*> seen;
    std::set<std::string> clips;
    for (int i = 0; i < 200; ++i) {
      SoundPlayer* s = vantrel::SoundController::Get(c.name);
      ASSERT_TRUE(s && s->Clip());
      EXPECT_TRUE(OnGroup(*s, "Sfx"));
      seen.insert(s);
      clips.insert(s->Clip()->Name());
    }
    EXPECT_GE(seen.size(), c.variants);
    EXPECT_EQ(clips.size(), seen.size());  // every variant sounds different
  }
}

TEST(GameSound, OneShotEffectsPickOneOfThreeClipsPlayOnTheEffectsGroupAndGoAway) {
  TestEngine t;
  for (const char* path : ONE_SHOTS) {
    SCOPED_TRACE(path);
    std::set<std::string> heard;
    for (int i = 0; i < 30; ++i) {
      Object* o = Spawn(path);
      auto* source = o->Find<SoundPlayer>();
      auto* randomiser = o->Find<zarnock::AudioClipRandomiser>();
      ASSERT_TRUE(source && randomiser && o->Find<zarnock::DestroyWhenAudioEnds>());
      EXPECT_TRUE(OnGroup(*source, "Sfx"));
      EXPECT_TRUE(source->IsPlaying());
      heard.insert(source->Clip()->Name());
      EXPECT_LT(source->Clip()->Length(), 2.0f);  // short and punchy
    }
    EXPECT_GE(heard.size(), 3u);
  }
  t.Seconds(2.5);
  EXPECT_EQ(AudioFacility::Current()->PlayingCount(), 1u);  // only the music is left
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

TEST(GameSound, EveryBodyButTheShipClunksWithAVariantWhenTheShipAbsorbsIt) {
  TestEngine t({.firstScene = "Gameplay"});
  t.Frame();
  ASSERT_TRUE(zarnock::Player::I());
  zarnock::Sticky& ship = *zarnock::Player::I()->Sticky();
  std::set<std::string> heard;
  float x = 20;
  for (int round = 0; round < 3; ++round) {
    for (const char* path : STICKY_BODIES) {
      SCOPED_TRACE(path);
      Object* body = Spawn(path, {x += 3, 30, 0});
      Object* sound = body->FindChild("StickSound");
      ASSERT_TRUE(sound);
      auto* source = sound->Find<SoundPlayer>();
      ASSERT_TRUE(source && !source->IsPlaying());
      EXPECT_TRUE(OnGroup(*source, "Sfx"));
      EXPECT_GE(sound->Find<zarnock::AudioClipRandomiser>()->audioClips.size(), 3u);

      ship.HandleStickyCollision(*body->Find<zarnock::Sticky>(), {x, 30, 0});
      EXPECT_EQ(source->PlayCount(), 1u);
      EXPECT_TRUE(source->IsPlaying());
      heard.insert(source->Clip()->Name());
    }
  }
  EXPECT_GE(heard.size(), 3u);
}

TEST(GameSound, ABusyMomentOverTheMusicStaysClearOfTheLimiter) {
  // A ship blowing up in a chain reaction, with turrets firing around it:
  // several explosions in the same frame on top of the music, a worst case
  // that happens in real games. Each seed picks other variants.
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(seed);
    TestEngine t({.seed = seed});
    t.Frames(2);  // the music starts
    ASSERT_EQ(AudioFacility::Current()->PlayingCount(), 1u);
    const Stats music = Measure(Mix(1.0));

    auto stick = Resources::Require<AudioClip>("Audio/Sfx/Stick1");
    auto sticks = [&stick](int n) {
      for (int i = 0; i < n; ++i) {
        auto* s = Object::Create("Stick")->Add<SoundPlayer>();
        s->SetClip(stick);
        s->SetOutput(Resources::Require<SoundMixer>(MIXER), "Sfx");
        s->Play();
      }
    };
    std::vector<float> busy;
    auto then = [&busy](double seconds) {
      std::vector<float> part = Mix(seconds);
      busy.insert(busy.end(), part.begin(), part.end());
    };
    for (int i = 0; i < 3; ++i) Spawn("Effects/TurretBulletSoundSpawn");
    sticks(2);
    then(0.05);
    for (int i = 0; i < 2; ++i) Spawn("Effects/TurretBulletSoundCollide");
    Spawn("Effects/BoomSoundTNT");
    Spawn("Effects/BoomSoundSticky");
    then(0.25);
    for (int i = 0; i < 2; ++i) Spawn("Effects/BoomSoundTNT");
    Spawn("Effects/BoomSoundSticky");
    Spawn("Effects/TurretBulletSoundSpawn");
    then(0.25);
    vantrel::SoundController::Play("player-boom");
    Spawn("Effects/BoomSoundPlayer");
    Spawn("Effects/BoomSoundSticky");
    sticks(1);
    then(1.2);

    const Stats mix = Measure(busy);
    EXPECT_LE(mix.peak, 1.0f);
    EXPECT_LT(mix.prePeak, 1.5f);      // the limiter only rounds off the worst pile-up
    EXPECT_LT(mix.overKnee, 0.002);    // ... for a few samples, not throughout
    EXPECT_GT(mix.rms, 2.5 * music.rms);  // the effects stand out of the music
    EXPECT_GT(music.rms, 0.03);        // and the music is still there to hear
    EXPECT_LT(music.prePeak, 0.6f);
  }
}

TEST(GameSound, MusicTracksLoopWithoutAClickAndEndNearSilence) {
  TestEngine t;
  for (const char* path : {"Audio/Music/Drift", "Audio/Music/Orbit"}) {
    SCOPED_TRACE(path);
    auto clip = Resources::Require<AudioClip>(path);
    const float* x = clip->Samples();
    const size_t n = clip->FrameCount();
    ASSERT_GT(clip->Length(), 20.0f);
    std::vector<float> steps(n - 1);
    for (size_t i = 1; i < n; ++i) steps[i - 1] = std::fabs(x[i] - x[i - 1]);
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() / 2), steps.end());
    const float typical = steps[steps.size() / 2];
    // A looping source goes from the last sample straight to the first.
    EXPECT_LT(std::fabs(x[0] - x[n - 1]), 4 * typical);
    // The playlist hands over to the next track after a frame of silence.
    EXPECT_LT(std::fabs(x[0]), 0.03f);
    EXPECT_LT(std::fabs(x[n - 1]), 0.03f);
  }
}

TEST(GameSound, MusicFadesOutToSilenceAndBackToItsLevelAsTheScreensAsk) {
  TestEngine t;
  t.Frames(2);
  auto mixer = zarnock::GameConfig::Mixer();
  ASSERT_TRUE(mixer);
  const double on = Measure(Mix(1.0)).rms;

  zarnock::GameConfig::FadeMusicVolume(false);  // leaving a screen
  t.Seconds(0.5);
  float halfway = 0;
  ASSERT_TRUE(mixer->ParameterDb("MusicVolume", halfway));
  EXPECT_NEAR(halfway, -45.0f, 6.0f);
  const double fading = Measure(Mix(0.1)).rms;
  EXPECT_LT(fading, on * 0.1);  // half-way in decibels is already far down
  EXPECT_GT(fading, 0.0);
  t.Seconds(0.6);
  EXPECT_EQ(Measure(Mix(0.2)).rms, 0.0);
  EXPECT_EQ(AudioFacility::Current()->PlayingCount(), 1u);  // silent, still playing

  zarnock::GameConfig::FadeMusicVolume(true);  // the next screen comes in
  t.Seconds(1.1);
  EXPECT_NEAR(Measure(Mix(1.0)).rms, on, on * 0.5);

  // The menu's play button: the fade-out is still running when the gameplay
  // screen fades in. The music rises from where it was, without dropping out.
  zarnock::GameConfig::FadeMusicVolume(false);
  t.Seconds(0.57);
  zarnock::GameConfig::FadeMusicVolume(true);
  float last = -100;
  for (int frame = 0; frame < 70; ++frame) {
    t.Frame();
    float db = 0;
    mixer->ParameterDb("MusicVolume", db);
    EXPECT_GE(db, last - 1e-3f) << frame;
    last = db;
  }
  EXPECT_FLOAT_EQ(last, zarnock::GameConfig::MUSIC_VOLUME_ON);
}
