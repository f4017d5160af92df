/*
 * Exercises SoundController, the registry that maps shortened object names to sound sources,
 * together with the SoundLibrary components that fill it. A library registers the sources on and
 * below its object, again when its children change, and withdraws them when it is disabled. Get,
 * Play and PlayAtLocation then pick among the variants of a name. Most tests build libraries by
 * hand on an engine whose registry starts empty; the last one uses the default content.
 */
#include "vantrel/SoundController.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/core/Object.h"
#include "platform/core/SceneLoader.h"
#include "tests/support/TestEngine.h"
#include "vantrel/InvalidOperationError.h"
#include "vantrel/SoundLibrary.h"

using platform::SoundPlayer;
using platform::Object;
using testing_support::TestEngine;
using vantrel::SoundController;
using vantrel::SoundLibrary;

namespace {

// The fixture content has no "DefaultSounds", so the registry starts empty.
TestEngine BareEngine() { return TestEngine({.content = "vantrel"}); }

// The source gets its clip before it is parented, so the child change that SetParent causes shows
// a library a finished source. With a null parent the object stays at the root and no library
// learns of it.
SoundPlayer* AddSound(Object* parent, const char* name, float seconds = 0.1f) {
  Object* o = Object::Create(name);
  auto* source = o->Add<SoundPlayer>();
  source->SetClip(platform::AudioClip::FromSamples(
      std::vector<float>(static_cast<size_t>(seconds * platform::AudioClip::SAMPLE_RATE), 0.1f)));
  if (parent) o->SetParent(parent);
  return source;
}

SoundLibrary* NewLibrary(const char* name = "Library") {
  return Object::Create(name)->Add<SoundLibrary>();
}

// Returns the message of the error Play throws, or an empty string if it throws nothing. Other
// exception types pass through and fail the test.
std::string PlayError(const std::string& name) {
  try {
    SoundController::Play(name);
  } catch (const vantrel::InvalidOperationError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(SoundController, NamesLoseTheirTrailingNumber) {
  // "(Clone)" goes first, then the digits at the end, then any run of "-" and "_" before them:
  // "hit3(Clone)" gives "hit" and "a-_-12" gives "a". Only the last number is taken, so "a-1-2"
  // keeps "a-1". Without digits at the end the separator stays, as in "x-", and a space is no
  // separator, so "boom 1" keeps its space.
  const std::pair<const char*, const char*> cases[] = {
      {"explosion-2", "explosion"}, {"ui_click_03", "ui_click"}, {"hit3(Clone)", "hit"}, {"a-1-2", "a-1"},
      {"a-_-12", "a"},              {"laser2b", "laser2b"},      {"player-boom", "player-boom"},
      {"boom 1", "boom "},          {"42", ""},                  {"", ""},
      {"x-", "x-"},                 {"a1_2", "a1"},              {"_7", ""}};
  for (auto [in, out] : cases) EXPECT_EQ(SoundController::GetName(in), out) << in;
}

TEST(SoundController, NumberedSourcesAreVariantsChosenEvenly) {
  TestEngine te = BareEngine();
  SoundLibrary* lib = NewLibrary();
  std::map<SoundPlayer*, int> hits;
  for (const char* n : {"explosion-1", "explosion_2", "explosion3"}) hits[AddSound(lib->GetObject(), n)] = 0;
  ASSERT_EQ(lib->RegisteredCount(), 3u);
  // Using at() makes the test fail if Get returns a source other than the three. An even choice
  // gives each about 1000 of 3000 draws with a standard deviation near 26, so the margin of 120
  // leaves ample room for chance.
  for (int i = 0; i < 3000; ++i) ++hits.at(SoundController::Get("explosion"));
  for (auto& [source, count] : hits) EXPECT_NEAR(count, 1000, 120) << source->GetObject()->Name();
  EXPECT_EQ(PlayError("Explosion"), "Attempted to play non-existant sound: Explosion");  // exact names only
}

TEST(SoundController, FirstUseCreatesOnePersistentRegistry) {
  TestEngine te = BareEngine();
  EXPECT_EQ(te.engine().FindObject("SoundController"), nullptr);
  // The failed lookup still creates the registry.
  EXPECT_EQ(PlayError("nothing"), "Attempted to play non-existant sound: nothing");
  Object* o = te.engine().FindObject("SoundController");
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->Persistent());
  EXPECT_FALSE(o->Hidden());
  EXPECT_EQ(o->Find<SoundController>()->ExecutionOrder(), -1000);
  NewLibrary();
  EXPECT_EQ(te.engine().FindAll<SoundController>().size(), 1u);

  platform::SceneLoader::Load("Duplicates");
  te.Frames(2);
  // Unlike a duplicate MusicController, an extra SoundController must disappear without a warning.
  EXPECT_EQ(te.engine().FindObject("Placed SoundController"), nullptr);
  EXPECT_EQ(te.engine().FindAll<SoundController>().size(), 1u);
  EXPECT_EQ(te.log().CountContaining(platform::LogLevel::Warning, "SoundController"), 0);

  Object::Destroy(o);
  te.Frame();
  // With a live registry an unknown name throws; once the registry is destroyed, Play returns
  // quietly.
  SoundController::Play("anything");  // no registry any more: nothing, and none is made
  EXPECT_EQ(te.engine().FindObject("SoundController"), nullptr);
}

TEST(SoundController, LibrariesShareNamesAndDisablingRemovesOnlyTheirOwn) {
  TestEngine te = BareEngine();
  SoundLibrary* a = NewLibrary("A");
  SoundLibrary* b = NewLibrary("B");
  SoundPlayer* clickA = AddSound(a->GetObject(), "click");
  SoundPlayer* clickB = AddSound(b->GetObject(), "click");
  SoundController* registry = te.engine().FindObject("SoundController")->Find<SoundController>();
  EXPECT_EQ(registry->VariantCount("click"), 2u);
  // Disabling the component and deactivating its object, as done to b below, must both withdraw a
  // library's sources, and each leaves the other library's entry for the same name alone.
  a->SetEnabled(false);
  EXPECT_EQ(registry->VariantCount("click"), 1u);
  EXPECT_EQ(SoundController::Get("click"), clickB);
  b->GetObject()->SetActive(false);
  EXPECT_EQ(registry->VariantCount("click"), 0u);
  EXPECT_EQ(PlayError("click"), "Attempted to play non-existant sound: click");
  a->SetEnabled(true);
  EXPECT_EQ(SoundController::Get("click"), clickA);
}

TEST(SoundController, LibraryListsItsOwnSourceAndActiveDescendantsAtEachChildChange) {
  TestEngine te = BareEngine();
  Object* root = Object::Create("own-1");
  root->Add<SoundPlayer>();
  Object* inactive = Object::Create("late");
  inactive->Add<SoundPlayer>();
  inactive->SetParent(root);
  inactive->SetActive(false);
  Object* group = Object::Create("group");
  group->SetParent(root);
  AddSound(group, "deep");
  // Added last, so the library finds the finished tree in one pass: its own source as "own", the
  // grandchild as "deep", and nothing for the inactive child.
  auto* lib = root->Add<SoundLibrary>();
  SoundController* registry = te.engine().FindObject("SoundController")->Find<SoundController>();
  EXPECT_EQ(registry->VariantCount("own"), 1u);
  EXPECT_EQ(registry->VariantCount("deep"), 1u);
  EXPECT_EQ(registry->VariantCount("late"), 0u);
  inactive->SetActive(true);
  EXPECT_EQ(registry->VariantCount("late"), 0u);  // activation is not a change of children
  // A new direct child makes the library list everything again, and now the active "late" is
  // included. The name "7" shortens to an empty string, which is a valid key. Together with "own"
  // and "deep" that makes four.
  AddSound(root, "7");
  EXPECT_EQ(registry->VariantCount("late"), 1u);
  EXPECT_EQ(registry->VariantCount(""), 1u);
  EXPECT_EQ(lib->RegisteredCount(), 4u);
}

TEST(SoundController, MovingAChildMovesItsRegistration) {
  TestEngine te = BareEngine();
  SoundLibrary* a = NewLibrary("A");
  SoundLibrary* b = NewLibrary("B");
  SoundPlayer* s = AddSound(a->GetObject(), "zap");
  s->GetObject()->SetParent(b->GetObject());
  EXPECT_EQ(a->RegisteredCount(), 0u);
  EXPECT_EQ(b->RegisteredCount(), 1u);
  // Exactly one variant shows that the move neither lost the source nor left a second entry from
  // the old library.
  EXPECT_EQ(te.engine().FindObject("SoundController")->Find<SoundController>()->VariantCount("zap"), 1u);
  Object::Destroy(s->GetObject());
  te.Frame();
  EXPECT_EQ(PlayError("zap"), "Attempted to play non-existant sound: zap");
}

TEST(SoundController, SourceDestroyedBehindItsLibrarysBackIsNeverHandedOut) {
  TestEngine te = BareEngine();
  SoundLibrary* lib = NewLibrary();
  Object* group = Object::Create("group");
  SoundPlayer* keep = AddSound(group, "hum-1");
  SoundPlayer* lost = AddSound(group, "hum-2");
  // The group is attached with both sources already in it, so one change of the library's children
  // registers the two grandchildren together.
  group->SetParent(lib->GetObject());
  ASSERT_EQ(lib->RegisteredCount(), 2u);
  Object::Destroy(lost->GetObject());  // a grandchild: the library hears nothing
  te.Frame();
  // Twenty draws make it very unlikely that a leftover entry for the destroyed source would be
  // missed by luck. Disabling the library afterwards must also cope with that lost source and
  // clear the name.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(SoundController::Get("hum"), keep);
  lib->SetEnabled(false);
  EXPECT_EQ(PlayError("hum"), "Attempted to play non-existant sound: hum");
}

TEST(SoundController, PlayRestartsTheSharedSourceAndPlayAtLocationPlaysACopy) {
  TestEngine te = BareEngine();
  SoundLibrary* lib = NewLibrary();
  SoundPlayer* boom = AddSound(lib->GetObject(), "boom-1", 0.5f);
  SoundController::Play("boom");
  EXPECT_TRUE(boom->IsPlaying());
  SoundController::Play("boom");
  EXPECT_TRUE(boom->IsPlaying());
  // The shared source is silenced first, so that its staying silent below proves that the sound at
  // the location comes from the copy.
  boom->Stop();

  SoundController::PlayAtLocation("boom", {3, 4, 0});
  Object* copy = te.engine().FindObject("boom-1(Clone)");
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->Persistent());
  EXPECT_EQ(copy->Parent(), nullptr);
  EXPECT_EQ(copy->Position().x, 3);
  EXPECT_EQ(copy->Position().y, 4);
  EXPECT_TRUE(copy->Find<SoundPlayer>()->IsPlaying());
  EXPECT_FALSE(boom->IsPlaying());
  EXPECT_EQ(boom->GetObject()->Position().x, 0);
  // The clip lasts 0.5 seconds: at 0.45 the copy must still exist, and at 0.55 it must have
  // removed itself.
  te.Seconds(0.45);
  EXPECT_NE(te.engine().FindObject("boom-1(Clone)"), nullptr);
  te.Seconds(0.1);
  EXPECT_EQ(te.engine().FindObject("boom-1(Clone)"), nullptr);
}

TEST(SoundController, DefaultSoundsAreRegisteredAndSurviveSceneLoads) {
  TestEngine te;
  for (const char* name : {"thrusters", "player-boom", "ui-hover", "ui-click"}) {
    SoundPlayer* source = SoundController::Get(name);
    ASSERT_NE(source, nullptr) << name;
    ASSERT_NE(source->Clip(), nullptr) << name;
    EXPECT_GT(source->Clip()->Length(), 0.01f) << name;
    EXPECT_LT(source->Clip()->Length(), 1.5f) << name;
  }
  auto* registry = te.engine().FindObject("SoundController")->Find<SoundController>();
  EXPECT_GE(registry->VariantCount("player-boom"), 3u);
  EXPECT_EQ(te.Problems(), 0) << te.Dump();
  platform::SceneLoader::Load("Menu");
  te.Frames(2);
  ASSERT_NE(te.engine().FindObject("DefaultSounds(Clone)"), nullptr);
  EXPECT_TRUE(te.engine().FindObject("DefaultSounds(Clone)")->Persistent());
  // Play and Get each pick a variant, so this check relies on "ui-click" having just one.
  SoundController::Play("ui-click");
  EXPECT_TRUE(SoundController::Get("ui-click")->IsPlaying());
}
