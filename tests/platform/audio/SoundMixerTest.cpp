// Mixer groups, exposed parameters and the decibel convention.

#include "platform/audio/SoundMixer.h"

#include <gtest/gtest.h>

#include "TestEngine.h"

using namespace platform;
using testing_support::TestEngine;

TEST(SoundMixer, ParametersRoundTripAndUnknownNamesReportFailure) {
  TestEngine t({.content = "audio"});
  auto m = Resources::Require<SoundMixer>("Audio/TestMixer");
  // A start value unlike the expected -10 proves that the call wrote to it.
  float v = 123;
  ASSERT_TRUE(m->ParameterDb("MusicVolume", v));
  EXPECT_FLOAT_EQ(v, -10);
  EXPECT_TRUE(m->SetParameterDb("MusicVolume", -42.5f));
  ASSERT_TRUE(m->ParameterDb("MusicVolume", v));
  EXPECT_FLOAT_EQ(v, -42.5f);

  v = 7;
  // Names are case-sensitive, and a failed read must leave the caller's variable as it was.
  EXPECT_FALSE(m->ParameterDb("musicvolume", v));
  EXPECT_FLOAT_EQ(v, 7);  // untouched
  EXPECT_FALSE(m->SetParameterDb("NoSuchParameter", 0));

  // The asset is shared within the engine, so every holder sees the write.
  EXPECT_EQ(Resources::Load<SoundMixer>("Audio/TestMixer"), m);

  // The documented mixer.
  auto doc = Resources::Require<SoundMixer>("Audio/MasterMixer");
  EXPECT_TRUE(doc->ParameterDb("SfxUserVolume", v));
  // Gain covers the whole chain, so this holds only while the group and its ancestors add up to -3
  // dB.
  EXPECT_NEAR(doc->GroupGain(doc->FindGroup("Sfx")), SoundMixer::DbToGain(-3), 1e-6);
}

TEST(SoundMixer, GroupGainIsTheProductOfItsChainAndParametersAdd) {
  SoundMixer m;
  int master = m.AddGroup("Master");
  int music = m.AddGroup("Music", master, -6);
  int sfx = m.AddGroup("Sfx", master);
  ASSERT_TRUE(m.AddParameter("MasterVolume", master, -6));
  ASSERT_TRUE(m.AddParameter("MusicVolume", music, 0));
  ASSERT_TRUE(m.AddParameter("MusicUser", music, -3));
  // Parameter names are unique across the mixer, so a second use is refused even for a different
  // group.
  EXPECT_FALSE(m.AddParameter("MusicUser", sfx));
  // Group indices come from AddGroup, and 9 matches none of the three made here.
  EXPECT_FALSE(m.AddParameter("Elsewhere", 9));

  // The level is the group's own sum without its parent: -6 + 0 - 3 = -9.
  EXPECT_NEAR(m.GroupLevelDb(music), -9, 1e-6);
  // Sfx adds nothing itself, leaving the master's -6 dB: 10^(-6/20) is about 0.501.
  EXPECT_NEAR(m.GroupGain(sfx), 0.50119f, 1e-4);
  // Here the parent counts too: -9 for the group and -6 for the master make -15.
  EXPECT_NEAR(m.GroupGain(music), SoundMixer::DbToGain(-15), 1e-6);
  m.SetParameterDb("MasterVolume", 0);
  EXPECT_NEAR(m.GroupGain(music), SoundMixer::DbToGain(-9), 1e-6);
  m.SetParameterDb("MusicVolume", -80);
  // Compared exactly, because silence must be a true zero and not just a very small gain.
  EXPECT_EQ(m.GroupGain(music), 0.0f);
  // The index FindGroup returns for an unknown name gives unity gain, so such a sound is neither
  // muted nor changed.
  EXPECT_EQ(m.GroupGain(-1), 1.0f);
  EXPECT_EQ(m.FindGroup("Sfx"), sfx);
  EXPECT_EQ(m.FindGroup("Voices"), -1);

  struct Case { float db, gain; };
  for (Case c : {Case{0, 1}, Case{-6.0206f, 0.5f}, Case{-20, 0.1f}, Case{6.0206f, 2}, Case{-80, 0}, Case{-200, 0}}) {
    EXPECT_NEAR(SoundMixer::DbToGain(c.db), c.gain, 1e-4) << c.db;
    // Everything from -80 dB down maps to zero gain, so -200 cannot be recovered and only audible
    // levels are converted back.
    if (c.gain > 0) {
      EXPECT_NEAR(SoundMixer::GainToDb(c.gain), c.db, 1e-3) << c.db;
    }
  }
  EXPECT_EQ(SoundMixer::GainToDb(0), SoundMixer::SILENCE_DB);
}

TEST(SoundMixer, MalformedMixerNamesFileAndPlace) {
  TestEngine t({.content = "audio"});
  try {
    Resources::Load<SoundMixer>("Bad/BadMixer");
    FAIL() << "expected a ContentError";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.File(), "Bad/BadMixer.json");
    // The place counts from zero, so this is the parent entry of the second group.
    EXPECT_EQ(e.Place(), "/groups/1/parent");
  }
}
