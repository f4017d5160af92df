// The real Gameplay scene without input: things spawn, stick, explode and are
// removed again, effect visuals end themselves, and the ship does not survive.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Processes.h"
#include "TestEngine.h"
#include "game/gameplay/DestroyWhenOffscreen.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Sticky.h"
#include "game/gameplay/Turret.h"
#include "game/gameplay/TurretBullet.h"
#include "game/screens/DestroyWhenAudioEnds.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "vantrel/AnimationHelper.h"

using namespace platform;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;

namespace {

// Filled by Play: the maxima and the three saw flags come from sampled frames, stickyBooms from a
// callback whenever it fires, and shipDestroyed from the state after the last frame.
struct RunStats {
  bool shipDestroyed = false;
  size_t maxObjects = 0;
  size_t maxUnmanagedRoots = 0;  // roots that nothing ever removes
  int stickyBooms = 0;
  bool sawBullet = false, sawTurret = false, sawAttached = false;
};

// Runs 7200 frames from one seed and never sends input, so what the stats show comes from the
// scene alone.
RunStats Play(uint64_t seed) {
  TestEngineOptions o;
  o.firstScene = "Gameplay";
  o.seed = seed;
  TestEngine t(o);
  RunStats r;
  // One callback serves all bodies, and the Contains check below needs this same handle to tell
  // whether a body already has it.
  auto boom = Callback::Lambda([&r] { ++r.stickyBooms; });
  for (int frame = 0; frame < 120 * 60; ++frame) {
    t.Frame();
    // Samples frames 0, 30, 60 and so on, 240 in all; a peak between two samples goes unseen.
    if (frame % 30 != 0) continue;
    r.maxObjects = std::max(r.maxObjects, t.engine().ObjectCount());
    size_t unmanaged = 0;
    for (Object* root : t.engine().RootObjects()) {
      // Effect visuals end through their animation (checked below).
      if (root->Persistent() || root->Find<zarnock::DestroyWhenOffscreen>() ||
          root->Find<zarnock::DestroyWhenAudioEnds>() || root->Find<vantrel::AnimationHelper>())
        continue;
      ++unmanaged;
    }
    r.maxUnmanagedRoots = std::max(r.maxUnmanagedRoots, unmanaged);
    r.sawBullet |= !t.engine().FindAll<zarnock::TurretBullet>().empty();
    r.sawTurret |= !t.engine().FindAll<zarnock::Turret>().empty();
    if (zarnock::Player* ship = zarnock::Player::I()) r.sawAttached |= ship->Sticky()->HasChildren();
    // Bodies keep spawning, so each sample subscribes the new ones. One that comes and goes
    // between samples is not counted, which makes stickyBooms a lower bound.
    for (zarnock::Sticky* s : t.engine().FindAll<zarnock::Sticky>())
      if (!s->onDestroyed.Contains(boom)) s->onDestroyed.Subscribe(boom);
  }
  r.shipDestroyed = zarnock::Player::Destroyed();
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
  return r;
}

}  // namespace

TEST(GameplayRun, TwoMinutesWithoutInputSpawnCollectExplodeAndEndTheShipInMostRuns) {
  int destroyed = 0;
  const int runs = 6;
  for (uint64_t seed = 1; seed <= runs; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RunStats r = Play(seed);
    destroyed += r.shipDestroyed ? 1 : 0;
    EXPECT_TRUE(r.sawTurret);
    EXPECT_TRUE(r.sawBullet);
    EXPECT_TRUE(r.sawAttached);
    EXPECT_GT(r.stickyBooms, 0);
    // Everything spawned carries its own removal; what does not is the
    // scene's own handful of objects.
    EXPECT_LE(r.maxUnmanagedRoots, 12u);
    EXPECT_LT(r.maxObjects, 4000u);
  }
  // One of the six seeds may leave the ship alive.
  EXPECT_GE(destroyed, runs - 1);
}

TEST(GameplayRun, TheHeadlessCommandReportsTheShipDestroyed) {
  testing_support::TempDir data;
  // The fresh data folder keeps saves of other runs out, and the search below needs this exact
  // text, with no space after the colon.
  std::string out =
      testing_support::RunZarnock("--headless --scene Gameplay --seconds 120 --seed 3 --data-dir " + data.Path()).out;
  EXPECT_NE(out.find("\"shipDestroyed\":true"), std::string::npos) << out;
}

TEST(GameplayRun, EffectVisualsEndWithinASecondAndLiveObjectsStayBounded) {
  constexpr int FPS = 60;
  for (uint64_t seed : {1u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TestEngineOptions o;
    o.firstScene = "Gameplay";
    o.seed = seed;
    TestEngine t(o);
    struct Tracked {
      // A Ref rather than a raw pointer, because the visual may be destroyed while it is tracked;
      // the sweep below reads an empty Ref as ended.
      Ref<Object> visual;
      int bornAt;
    };
    std::vector<Tracked> live;
    int ended = 0, overdue = 0;
    size_t maxObjects = 0;
    for (int frame = 0; frame < 60 * FPS; ++frame) {
      t.Frame();
      maxObjects = std::max(maxObjects, t.engine().ObjectCount());
      for (Object* root : t.engine().RootObjects()) {
        if (!root->Find<vantrel::AnimationHelper>()) continue;
        bool known = false;
        for (const Tracked& v : live) known = known || v.visual.Get() == root;
        // A visual's age counts from the first frame it was seen, so a known one must not be
        // entered again.
        if (known) continue;
        live.push_back({Ref<Object>(root), frame});
      }
      // Gone is tested before late. A visual first seen at frame 100 may still live at 160; alive
      // at 161, it is overdue. Its entry is then dropped, so the next frame tracks it afresh.
      // Those still young when the loop ends count as neither.
      std::erase_if(live, [&](const Tracked& v) {
        if (!v.visual) return ++ended, true;
        if (frame - v.bornAt > FPS) return ++overdue, true;
        return false;
      });
    }
    EXPECT_GT(ended, 20) << "a minute of play shows bursts, and they go away";
    EXPECT_EQ(overdue, 0) << "every effect visual ends within a second";
    // Visuals left lying about until they scroll away would pass 1500 here.
    EXPECT_LT(maxObjects, 800u);
    EXPECT_EQ(t.Problems(), 0) << t.Dump();
  }
}
