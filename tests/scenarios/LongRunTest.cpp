// Long seeded games on the real content with scripted steering: ten minutes
// of the headless executable from the menu through game after game without
// a warning, and in-process runs that check after every frame what a player
// would notice going wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>


#include "Processes.h"
#include "TestEngine.h"
#include "game/gameplay/GameStart.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/ScoreController.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/Engine.h"
#include "platform/core/Json.h"
#include "platform/core/Object.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsBody.h"

using namespace platform;
using testing_support::TempDir;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;
using zarnock::Player;
using zarnock::Sticky;

namespace {

/// A player who steers at random and taps `confirm` keys now and then (to
/// start from the menu and to play again after each game over), as the
/// executable's input script: one JSON object a line.
std::string SteeringScript(double seconds, uint32_t seed) {
  std::mt19937 rng(seed);
  const char* steer[] = {"Up", "Down", "Left", "Right"};
  const char* confirm[] = {"Enter", "Space"};
  std::ostringstream out;
  auto key = [&](double t, const char* name, bool down) {
    out << R"({"t":)" << t << R"(,"key":")" << name << R"(","down":)" << (down ? "true" : "false") << "}\n";
  };
  double t = 0.5, nextConfirm = 1.0;
  while (t < seconds) {
    double hold = 0.05 + (rng() % 60) / 100.0;
    const char* k = steer[rng() % 4];
    key(t, k, true);
    key(t + hold, k, false);
    t += hold + 0.05 + (rng() % 50) / 100.0;
    if (t >= nextConfirm) {
      const char* c = confirm[rng() % 2];
      key(t, c, true);
      key(t + 0.05, c, false);
      t += 0.1;
      nextConfirm = t + 3;
    }
  }
  return out.str();
}

struct ProcessRun {
  int status = -1;
  std::string out, err;
};

ProcessRun Zarnock(const std::string& args, const std::string& errFile) {
  auto run = testing_support::RunZarnock(args, errFile);
  std::ifstream err(errFile);
  return {run.status, run.out, std::string(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>())};
}

int TreeSize(const Sticky& s) {
  int n = 0;
  for (const Sticky* child : s.DirectChildren()) n += 1 + TreeSize(*child);
  return n;
}

/// What the checks below saw go wrong, by kind, with the first frame.
class Faults {
 public:
  void Add(const std::string& what, int frame) {
    auto [it, fresh] = _seen.try_emplace(what, frame, 0);
    ++it->second.second;
  }
  bool Empty() const { return _seen.empty(); }
  std::string Report() const {
    std::ostringstream out;
    for (const auto& [what, at] : _seen) out << "  " << what << ": " << at.second << " frames from frame " << at.first << "\n";
    return out.str();
  }

 private:
  std::map<std::string, std::pair<int, int>> _seen;
};

struct SoakCase {
  uint64_t seed;
  double fps;
  int width, height;
  bool clicks;  // also click around the screen, touch buttons and all
  int checkEvery = 1;  // the per-body checks run every this many frames
};

// A game never holds more objects than this: the spawner, the bullets and the
// effects all end, so the count stays within what a screen can show.
constexpr size_t OBJECT_BOUND = 2000;

/// Plays `seconds` from the menu, checking the game after every frame.
/// Returns the most objects the world held at once.
size_t Soak(const SoakCase& c, double seconds) {
  TestEngineOptions o;
  o.firstScene = "Menu";
  o.seed = c.seed;
  o.fps = c.fps;
  o.width = c.width;
  o.height = c.height;
  TestEngine t(o);
  std::mt19937 rng(static_cast<uint32_t>(c.seed));
  const Key keys[] = {Key::Up, Key::Down, Key::Left, Key::Right, Key::None, Key::Enter, Key::Space};
  Key held = Key::None;
  int holdFrames = 0;
  Faults faults;
  int games = 0, lastScore = 0;
  uint64_t gameCount = 0;
  float destroyedAt = -1;
  std::map<int, std::pair<Vec3, int>> poseInParent;  // by body id: local position, parent id
  std::map<int, int> offscreenFrames;                // by body id
  size_t peakObjects = 0;

  const int frames = static_cast<int>(seconds * c.fps);
  for (int f = 0; f < frames && !t.engine().QuitRequested(); ++f) {
    if (--holdFrames <= 0) {
      if (held != Key::None) t.Key(held, false);
      held = keys[rng() % 7];
      if (c.clicks && rng() % 4 == 0) {
        Vec2 at{static_cast<float>(rng() % static_cast<uint32_t>(c.width)),
                static_cast<float>(rng() % static_cast<uint32_t>(c.height))};
        t.Pointer(-1, PointerPhase::Down, at);
        t.Frame();
        t.Pointer(-1, PointerPhase::Up, at);
      }
      holdFrames = 3 + static_cast<int>(rng() % 30);
      if (held != Key::None) t.Key(held, true);
    }
    t.Frame();
    peakObjects = std::max(peakObjects, t.engine().ObjectCount());
    if (t.engine().ObjectCount() > OBJECT_BOUND) faults.Add("the world holds ever more objects", f);

    Player* ship = Player::I();
    if (!ship) continue;
    Sticky& root = *ship->Sticky();
    if (zarnock::GameStart::Count() != gameCount) {  // a new game
      gameCount = zarnock::GameStart::Count();
      ++games;
      lastScore = 0;
      destroyedAt = -1;
      poseInParent.clear();
      offscreenFrames.clear();
    }
    Vec3 shipAt = ship->GetObject()->Position();
    // One physics step of the fastest climb past the clamp.
    if (std::fabs(shipAt.y) > Player::MINMAX_Y_POS + Player::MINMAX_VERTICAL_VELOCITY * Clock::FIXED_STEP + 1e-3f)
      faults.Add("the ship left the play area", f);
    if (!Player::Destroyed() && std::fabs(ship->Velocity().x - Player::HORIZONTAL_VELOCITY) > 1e-4f)
      faults.Add("the ship's horizontal speed changed", f);
    int score = zarnock::ScoreController::Score();
    if (score < lastScore) faults.Add("the score went backwards", f);
    lastScore = score;
    if (Player::Destroyed()) {
      if (destroyedAt < 0) destroyedAt = Time::RealTime();
      // Until a button restores it to 1 for the next scene.
      float scale = Time::TimeScale();
      if (Time::RealTime() - destroyedAt > 1 + 1.5f / c.fps && scale != 0 && scale != 1)
        faults.Add("time still running a second after the ship blew up", f);
    }
    if (f % c.checkEvery != 0) continue;
    if (TreeSize(root) != root.NumDescendents()) faults.Add("the ship's counts differ from its clump", f);

    for (Sticky* s : t.engine().FindAll<Sticky>()) {
      Object* o = s->GetObject();
      if (o->DestroyRequested() || s->IsPlayer()) continue;
      Sticky* parent = s->Parent();
      if (parent && !parent->GetObject()->DestroyRequested()) {
        if (o->Parent() != parent->GetObject()) faults.Add("an attached body is not carried by its parent", f);
        if (s->IsConnectedToPlayer() != parent->IsConnectedToPlayer()) faults.Add("a node's root differs from its parent's", f);
        auto [it, fresh] = poseInParent.try_emplace(s->Id(), o->LocalPosition(), parent->Id());
        if (!fresh && it->second.second == parent->Id() && (it->second.first - o->LocalPosition()).Length() > 1e-3f)
          faults.Add("an attached body slid on its parent", f);
        it->second = {o->LocalPosition(), parent->Id()};
      } else {
        poseInParent.erase(s->Id());
        Vec3 p = o->Position();
        // Off-screen removal is checked each physics step; allow a few.
        bool off = std::fabs(p.y) > 16.5f || p.x < shipAt.x - 13.5f || p.x > shipAt.x + 25.5f;
        if (off && !Player::Destroyed() && ++offscreenFrames[s->Id()] > 5)
          faults.Add("a free body stays off-screen", f);
      }
    }
  }
  EXPECT_GE(games, 2) << "the menu and game-over keys did not start games";
  EXPECT_TRUE(faults.Empty()) << faults.Report();
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
  return peakObjects;
}

}  // namespace

TEST(LongRun, TenMinutesOfTheHeadlessGameFromTheMenuWithSteeringLogNothing) {
  TempDir dir;
  {
    std::ofstream script(dir.File("steer.jsonl"));
    script << SteeringScript(600, 11);
  }
  auto start = std::chrono::steady_clock::now();
  ProcessRun r = Zarnock("--headless --seconds 600 --seed 11 --input " + dir.File("steer.jsonl") + " --data-dir " +
                      dir.File("data"),
                  dir.File("stderr.txt"));
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "took " << took << " s";
  auto summary = Json::parse(r.out.substr(r.out.find('{')), nullptr, false);
  ASSERT_FALSE(summary.is_discarded()) << r.out;
  EXPECT_EQ(summary["frames"], 36000);
  EXPECT_EQ(summary["scene"], "Gameplay");
  // Several games were played; the best of them is kept.
  EXPECT_GT(summary["highScore"].template get<int>(), 0);
  EXPECT_LT(took, 60) << "ten simulated minutes should take seconds";
}

TEST(LongRun, SeededGamesKeepTheShipTheClumpTheScoreAndTheClockRight) {
  const SoakCase cases[] = {
      {2, 50, 1280, 720, true},
      {1, 50, 1280, 720, false},
      {3, 30, 720, 1280, true},
      {4, 144, 2560, 1080, true},
  };
  for (const SoakCase& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + " at " + std::to_string(static_cast<int>(c.fps)) + " fps, " +
                 std::to_string(c.width) + "x" + std::to_string(c.height));
    Soak(c, 120);
  }
}

// Ten minutes each, game after game, steered at random: the world's object
// count stays bounded, the clump's counts match a recount and the score never
// goes back. The per-body checks run every few frames to keep it quick.
TEST(LongRun, SeveralSeededTenMinuteGamesStayBounded) {
  for (uint64_t seed : {21, 22, 23}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    size_t peak = Soak({seed, 30, 1280, 720, false, 15}, 600);
    EXPECT_GT(peak, 50u) << "no game was played";
  }
}
