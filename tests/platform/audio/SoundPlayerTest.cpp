// Sound sources: playing and stopping in real time, looping, the lifecycle,
// and the designer fields.

#include "platform/audio/SoundPlayer.h"

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/audio/AudioFacility.h"
#include "platform/core/Engine.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"

using namespace platform;
using testing_support::TestEngine;

namespace {
// Plays SoundPlayer components inside a TestEngine and checks when they sound, through the
// source's own state and through the number of sounds the AudioFacility has playing. Clips are
// built in memory from constant samples, so a test has only a length in seconds to choose; the
// last test loads a template from the "audio" content instead. The engine has to exist before any
// object is created, and a test then moves playback on by running frames. Counts are compared with
// a baseline taken earlier, because the content may be playing sounds too.
std::shared_ptr<AudioClip> Tone(float seconds) {
  return AudioClip::FromSamples(std::vector<float>(static_cast<size_t>(seconds * AudioClip::SAMPLE_RATE), 0.25f));
}
// The component is already enabled when the clip arrives, so a test of playOnEnable has to toggle
// the source itself.
SoundPlayer* NewSource(std::shared_ptr<AudioClip> clip) {
  auto* s = Object::Create("Speaker")->Add<SoundPlayer>();
  s->SetClip(std::move(clip));
  return s;
}
}  // namespace

TEST(SoundPlayer, StopsAfterTheClipsLengthInRealTimeWhateverTheTimeScale) {
  struct Case {
    float timeScale, pitch;
    // The clip's 0.5 s divided by the pitch, times 60: pitch 2 gives 15 frames and pitch 0.5 gives
    // 60. The time scale has no part in it.
    int framesPlaying;  // at 60 frames per second
  };
  const Case cases[] = {{1, 1, 30}, {0.25f, 1, 30}, {0, 1, 30}, {0, 2, 15}, {1, 0.5f, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale << ", pitch " << c.pitch);
    TestEngine t;
    Time::SetTimeScale(c.timeScale);
    SoundPlayer* s = NewSource(Tone(0.5f));
    s->SetPitch(c.pitch);
    t.Frame();
    const size_t content = AudioFacility::Current()->PlayingCount();  // the content's own music
    s->Play();
    double startedAt = Time::RealTimeDouble();
    // Stops one frame short of the end: at pitch 1, 29 frames are 0.483 s of the 0.5 s clip, and
    // the next frame completes it.
    t.Frames(c.framesPlaying - 1);
    EXPECT_TRUE(s->IsPlaying());
    t.Frame();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_NEAR(Time::RealTimeDouble() - startedAt, 0.5 / c.pitch, 1e-6);
    // The facility must have dropped the sound as well, not just the source's own flag.
    EXPECT_EQ(AudioFacility::Current()->PlayingCount(), content);
  }
}

TEST(SoundPlayer, LoopingKeepsPlayingAndWrapsItsPosition) {
  TestEngine t;
  Time::SetTimeScale(0);
  SoundPlayer* s = NewSource(Tone(0.3f));
  s->SetLoop(true);
  s->Play();
  // Six whole passes of 0.3 s take 1.8 s, which leaves the seventh about 0.25 s in. A position
  // that did not wrap would read about 2.05.
  t.Seconds(2.05);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_GE(s->PlaybackTime(), 0.0f);
  EXPECT_LT(s->PlaybackTime(), 0.3f);
  // Turning the loop off lets the current pass finish.
  s->SetLoop(false);
  // Slightly longer than a whole pass, so the clip reaches its end wherever the position was when
  // the loop was turned off.
  t.Seconds(0.31);
  EXPECT_FALSE(s->IsPlaying());
}

TEST(SoundPlayer, DisablingDestroyingOrChangingTheClipStopsIt) {
  TestEngine t;
  t.Frame();
  const size_t content = AudioFacility::Current()->PlayingCount();  // the content's own music
  // Five seconds is far more than the test runs, so no clip can end by itself and pass for a
  // stopped one.
  SoundPlayer* a = NewSource(Tone(5));
  SoundPlayer* b = NewSource(Tone(5));
  SoundPlayer* c = NewSource(Tone(5));
  a->Play();
  b->Play();
  c->Play();
  t.Frame();
  EXPECT_EQ(AudioFacility::Current()->PlayingCount(), content + 3);

  a->SetEnabled(false);
  // No frame has run since the call: disabling stops the sound at once.
  EXPECT_FALSE(a->IsPlaying());
  a->Play();  // a disabled source does not play
  EXPECT_FALSE(a->IsPlaying());

  // The component's own enabled flag is left alone here; its object going inactive has to be
  // enough.
  b->GetObject()->SetActive(false);
  EXPECT_FALSE(b->IsPlaying());

  // Setting the clip it already has is no change and must not interrupt the sound; a different
  // clip does stop it.
  auto same = c->Clip();
  c->SetClip(same);
  EXPECT_TRUE(c->IsPlaying());
  c->SetClip(Tone(1));
  EXPECT_FALSE(c->IsPlaying());

  // The clip change stopped it, so it has to play again for the destruction to have something to
  // silence.
  c->Play();
  Object::Destroy(c->GetObject());
  t.Frame();
  EXPECT_EQ(AudioFacility::Current()->PlayingCount(), content);

  // Without a clip, Play has no effect and raises no error.
  SoundPlayer* silent = NewSource(nullptr);
  silent->Play();
  EXPECT_FALSE(silent->IsPlaying());
}

TEST(SoundPlayer, PlayOnEnableRestartsFromTheBeginningEachTime) {
  TestEngine t;
  auto* s = Object::Create("Speaker")->Add<SoundPlayer>();
  s->playOnEnable = true;
  s->SetClip(Tone(2));
  // Add enabled the component before playOnEnable was set, so only this off-and-on pair can start
  // the sound.
  s->SetEnabled(false);
  s->SetEnabled(true);
  EXPECT_TRUE(s->IsPlaying());
  t.Seconds(0.5);
  EXPECT_GT(s->PlaybackTime(), 0.4f);
  s->SetEnabled(false);
  s->SetEnabled(true);
  EXPECT_TRUE(s->IsPlaying());
  // Exactly zero, since no frame has run since the restart.
  EXPECT_EQ(s->PlaybackTime(), 0.0f);
  s->Play();  // playing again restarts too
  EXPECT_EQ(s->PlaybackTime(), 0.0f);
}

TEST(SoundPlayer, DesignerFieldsLoadAndCopy) {
  TestEngine t({.content = "audio"});
  auto tmpl = Resources::Require<Template>("Templates/Beeper");
  Object* o = Object::CreateFrom(*tmpl);
  auto* s = o->Find<SoundPlayer>();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->Clip(), nullptr);
  EXPECT_EQ(s->Clip()->Name(), "Sfx/blip");
  EXPECT_FLOAT_EQ(s->Volume(), 0.5f);
  EXPECT_FLOAT_EQ(s->Pitch(), 1.5f);
  ASSERT_NE(s->outputGroup.mixer, nullptr);
  EXPECT_EQ(s->outputGroup.mixer->GroupName(s->outputGroup.group), "Sfx");
  EXPECT_TRUE(s->IsPlaying());  // playOnEnable

  // Copied from the live object, not the template: clip and mixer are the same pointers, and the
  // copy starts playing on its own.
  Object* copy = Object::CreateFrom(*o);
  auto* cs = copy->Find<SoundPlayer>();
  EXPECT_EQ(cs->Clip(), s->Clip());
  EXPECT_EQ(cs->outputGroup.mixer, s->outputGroup.mixer);
  EXPECT_EQ(cs->outputGroup.group, s->outputGroup.group);
  EXPECT_TRUE(cs->IsPlaying());

  EXPECT_TRUE(cs->SetOutput(s->outputGroup.mixer, "Music"));
  // An unknown group is refused with false, and the "Music" chosen just before stays in place.
  EXPECT_FALSE(cs->SetOutput(s->outputGroup.mixer, "Voices"));
  EXPECT_EQ(cs->outputGroup.mixer->GroupName(cs->outputGroup.group), "Music");

  // The same unknown group in content is an error naming the file, the field and the group.
  // Loading and creating both sit inside the try, so either may throw it.
  try {
    Object::CreateFrom(*Resources::Require<Template>("Templates/BadOutput"));
    FAIL() << "expected a ContentError";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.File(), "Templates/BadOutput.json");
    EXPECT_NE(std::string(e.what()).find("outputGroup"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("no group \"Voices\""), std::string::npos) << e.what();
  }
}
