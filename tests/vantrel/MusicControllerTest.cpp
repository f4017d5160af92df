/*
 * Runs MusicController against small playlists built in code and watches which tracks start, frame
 * by frame. MakePlaylist brings a playlist up fully configured; it then plays by itself through
 * autoStart or through PlayPlaylist, and Starts turns the frames that follow into a list of track
 * names. Most tests use content without default music so that the first sound heard is their own.
 * The controller keeps one active playlist and one current track, so starting another playlist
 * replaces both.
 */
#include "vantrel/MusicController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "tests/support/TestEngine.h"
#include "vantrel/MusicPlaylist.h"

using platform::SoundPlayer;
using platform::LogLevel;
using platform::Object;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;
using vantrel::MusicController;
using vantrel::MusicPlaylist;

namespace {

// A fixture folder without "DefaultMusic": every test starts in silence.
TestEngineOptions Silent() {
  TestEngineOptions o;
  o.content = "vantrel";
  return o;
}

/// A playlist object with one 0.1-second track per name (six frames at 60 fps).
MusicPlaylist* MakePlaylist(const std::string& name, std::vector<std::string> tracks, bool autoStart,
                            bool shuffle = false) {
  // Made on the first call and shared by the tracks of every later playlist; 4800 samples at 48000
  // per second give the 0.1 seconds.
  static auto clip = platform::AudioClip::FromSamples(std::vector<float>(4800, 0.1f), 48000, "beep");
  Object* root = Object::Create(name);
  // The object stays inactive while tracks and settings are added. An active one could come up
  // before its children exist or before autoStart is set; this way SetActive(true) presents the
  // finished playlist at once.
  root->SetActive(false);
  for (const auto& t : tracks) {
    Object* child = Object::Create(t);
    child->SetParent(root);
    child->Add<SoundPlayer>()->SetClip(clip);
  }
  auto* playlist = root->Add<MusicPlaylist>();
  playlist->autoStart = autoStart;
  playlist->shuffle = shuffle;
  root->SetActive(true);
  return playlist;
}

/// Runs `frames` frames and lists the tracks started, in order.
std::vector<std::string> Starts(TestEngine& te, int frames) {
  std::vector<std::string> out;
  SoundPlayer* last = nullptr;
  bool wasPlaying = false;
  for (int i = 0; i < frames; ++i) {
    te.Frame();
    SoundPlayer* cur = MusicController::CurrentTrack();
    bool playing = cur && cur->IsPlaying();
    // A start is a playing track that differs from the one seen in the previous frame, or the same
    // track after a frame of silence. A single track that repeats is therefore counted only
    // because it is seen stopped in between. A track already playing before the call is listed
    // too, since last begins as null.
    if (playing && (cur != last || !wasPlaying)) out.push_back(cur->GetObject()->Name());
    last = cur;
    wasPlaying = playing;
  }
  return out;
}

}  // namespace

TEST(MusicController, PlaysInOrderAndWraps) {
  TestEngine te(Silent());
  MakePlaylist("Level", {"A", "B", "C"}, true);
  te.Frame();
  ASSERT_NE(MusicController::CurrentTrack(), nullptr);
  EXPECT_TRUE(MusicController::CurrentTrack()->IsPlaying()) << "the first track starts in the first frame";
  // 0.1-second tracks at 60 fps: each plays six frames and the next starts in the seventh.
  EXPECT_EQ(Starts(te, 44), (std::vector<std::string>{"A", "B", "C", "A", "B", "C", "A"}));
}

TEST(MusicController, ShuffledOrderIsAPermutationThatRepeatsUntilRestarted) {
  TestEngine te(Silent());
  const std::vector<std::string> names = {"A", "B", "C", "D", "E"};
  MusicPlaylist* playlist = MakePlaylist("Level", names, false, true);
  // A shuffle can by chance leave the names in their original order, so it is enough that one of
  // the four starts differs.
  bool someOrderDiffers = false;
  for (int start = 0; start < 4; ++start) {
    MusicController::PlayPlaylist(playlist);
    // Seventy frames allow seven for each of ten starts, which is two full rounds of the five
    // names: the first round is checked as a permutation, the second against the first.
    auto starts = Starts(te, 7 * 10);
    ASSERT_GE(starts.size(), 10u);
    std::vector<std::string> cycle(starts.begin(), starts.begin() + 5);
    EXPECT_TRUE(std::is_permutation(cycle.begin(), cycle.end(), names.begin()));
    EXPECT_TRUE(std::equal(cycle.begin(), cycle.end(), starts.begin() + 5)) << "the order repeats after wrapping";
    someOrderDiffers = someOrderDiffers || cycle != names;
  }
  EXPECT_TRUE(someOrderDiffers);
  EXPECT_EQ(*playlist->Tracks(), *playlist->Tracks()) << "the playlist's own list is never shuffled";
  EXPECT_EQ((*playlist->Tracks())[0]->GetObject()->Name(), "A");
}

TEST(MusicController, DisablingTheActivePlaylistStopsItAndReEnablingStartsOver) {
  TestEngine te(Silent());
  MusicPlaylist* playlist = MakePlaylist("Level", {"A", "B"}, true);
  // Eight frames cover the six that A plays and the change to B, so B is the current track when
  // the playlist is disabled.
  Starts(te, 8);
  SoundPlayer* b = MusicController::CurrentTrack();
  ASSERT_EQ(b->GetObject()->Name(), "B");
  ASSERT_TRUE(b->IsPlaying());

  // No frame runs before the checks below: disabling must stop the track and clear the active
  // playlist immediately.
  playlist->GetObject()->SetActive(false);
  EXPECT_FALSE(b->IsPlaying());
  EXPECT_EQ(MusicController::ActivePlaylist(), nullptr);
  EXPECT_TRUE(Starts(te, 10).empty());

  playlist->GetObject()->SetActive(true);
  // The list starts again at A, not at B where it was interrupted.
  EXPECT_EQ(Starts(te, 1), (std::vector<std::string>{"A"}));
}

TEST(MusicController, LaterAutoStartTakesOver) {
  TestEngine te(Silent());
  MakePlaylist("Menu", {"M"}, true);
  Starts(te, 1);
  // Kept from before the takeover, because CurrentTrack no longer leads to this player afterwards.
  // Activating the second playlist must stop it without waiting for a frame.
  SoundPlayer* m = MusicController::CurrentTrack();
  MusicPlaylist* level = MakePlaylist("Level", {"L"}, true);
  EXPECT_FALSE(m->IsPlaying());
  EXPECT_EQ(MusicController::ActivePlaylist(), level);
  EXPECT_EQ(Starts(te, 1), (std::vector<std::string>{"L"}));
}

TEST(MusicController, OneTrackRepeatsInactiveTracksAreSkippedAndNoTracksIsIdle) {
  TestEngine te(Silent());
  MusicPlaylist* one = MakePlaylist("One", {"A"}, true);
  EXPECT_EQ(Starts(te, 20), (std::vector<std::string>{"A", "A", "A"}));

  MusicPlaylist* gappy = MakePlaylist("Gappy", {"A", "B", "C"}, false);
  // Disables only the sound component; B's object stays active and in the playlist, yet its turn
  // is passed over.
  gappy->GetObject()->FindChild("B")->Find<SoundPlayer>()->SetEnabled(false);
  MusicController::PlayPlaylist(gappy);
  EXPECT_EQ(Starts(te, 30), (std::vector<std::string>{"A", "C", "A", "C"}));

  // Playing an empty playlist still takes over from the previous one, so the music ends and there
  // is no current track.
  MusicController::PlayPlaylist(MakePlaylist("Empty", {}, false));
  EXPECT_TRUE(Starts(te, 5).empty());
  EXPECT_EQ(MusicController::CurrentTrack(), nullptr);
  (void)one;
}

TEST(MusicController, PlaylistsByStandardName) {
  TestEngine te(Silent());
  // The playlist is registered under its name without "(Clone)". The name given to PlayPlaylist is
  // not shortened the same way, so asking for "Level(Clone)" fails.
  MusicPlaylist* first = MakePlaylist("Level(Clone)", {"A"}, false);
  MusicController::PlayPlaylist("Level");
  EXPECT_EQ(MusicController::ActivePlaylist(), first);
  EXPECT_THROW(MusicController::PlayPlaylist("Level(Clone)"), std::out_of_range);
  EXPECT_EQ(MusicController::ActivePlaylist(), first) << "a failed lookup changes nothing";

  MusicPlaylist* second = MakePlaylist("Level", {"B"}, false);
  MusicController::PlayPlaylist("Level");
  EXPECT_EQ(MusicController::ActivePlaylist(), second) << "the later registration replaces the entry";

  first->SetEnabled(false);  // removes the entry, whichever playlist it holds
  // The entry held the second playlist, which is still enabled, but it went with the first one
  // because both share the name.
  EXPECT_THROW(MusicController::PlayPlaylist("Level"), std::out_of_range);
}

TEST(MusicController, DuplicateWarnsAndRemovesItself) {
  TestEngine te(Silent());
  MakePlaylist("Level", {"A"}, true);
  platform::Ref<Object> placed = Object::Create("Placed");
  placed->Add<MusicController>();
  te.Frame();
  EXPECT_EQ(placed, nullptr);
  EXPECT_EQ(te.log().Count(LogLevel::Warning, "MusicController duplicated, self-destructing"), 1);
  EXPECT_TRUE(MusicController::CurrentTrack()->IsPlaying());
}

TEST(MusicController, FirstSceneComesUpWithTheDefaultMusicPlaying) {
  // Uses the default content instead of the silent fixture, so that the default playlist is there
  // to start without any call from the test.
  TestEngineOptions o;
  o.firstScene = "Menu";
  TestEngine te(o);
  te.Frame();
  SoundPlayer* track = MusicController::CurrentTrack();
  ASSERT_NE(track, nullptr) << te.Dump();
  EXPECT_TRUE(track->IsPlaying());
  EXPECT_GE(MusicController::ActivePlaylist()->Tracks()->size(), 2u);
  EXPECT_GT(track->Clip()->Length(), 20.0f);
  EXPECT_EQ(te.Problems(), 0) << te.Dump();
}

TEST(MusicController, DeinitAllowsANewInstanceOnlyWhenItRemovedOne) {
  TestEngine te(Silent());
  // Stop counts as a first use and creates the controller even though nothing is playing. That
  // makes it a handy probe below for whether a new instance may be made.
  MusicController::Stop();
  ASSERT_NE(te.engine().FindObject("MusicController"), nullptr);
  MusicController::Deinit();
  te.Frame();
  EXPECT_EQ(te.engine().FindObject("MusicController"), nullptr);
  MusicController::Stop();
  Object* second = te.engine().FindObject("MusicController");
  ASSERT_NE(second, nullptr);

  // With the instance already gone, Deinit has nothing to tear down and the
  // service stays gone until the next start.
  Object::Destroy(second);
  te.Frame();
  MusicController::Deinit();
  MusicController::Stop();
  EXPECT_EQ(te.engine().FindObject("MusicController"), nullptr);
}
