/*
 * Carries one engine from construction to teardown: the constructor makes it the current one and
 * builds the facilities, and RunFrame starts it on demand, then drives clocks, lifecycle, routines
 * and facilities in a fixed order. Requests made inside a frame are mostly kept as flags, so a
 * scene load waits for the load step and a quit for the frame's end, and nothing the loop still
 * walks is freed early. Scene loads and shutdown both empty the world through DestroyTopLevel,
 * differing in whether persistent objects survive.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "platform/core/Files.h"
#include "platform/core/Input.h"
#include "platform/core/InputState.h"
#include "platform/core/LoadHooks.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

namespace {
Engine* g_current = nullptr;
uint64_t g_generations = 0;

struct FacilityEntry {
  int order;
  FacilityRegistry::Factory factory;
};
// A function-local static, because registrations run while other source files initialise their
// statics; the list is then built on first use, whichever file comes first.
std::vector<FacilityEntry>& FacilityList() {
  static std::vector<FacilityEntry> list;
  return list;
}

}  // namespace

bool FacilityRegistry::Register(int order, Factory factory) {
  FacilityList().push_back({order, factory});
  return true;
}

void FacilityRegistry::CreateAll(Engine& engine) {
  // Sorts a copy, so a later engine starts from the same registrations. The sort is stable: orders
  // 20, 10, 10 give the two tens in registration order, then the 20. A factory may return null to
  // add no facility.
  auto list = FacilityList();
  std::stable_sort(list.begin(), list.end(), [](const FacilityEntry& a, const FacilityEntry& b) { return a.order < b.order; });
  for (const auto& e : list) {
    if (auto f = e.factory(engine)) engine.AddFacility(std::move(f));
  }
}

Engine* Engine::Current() { return g_current; }

void Engine::ReportHookException(const Component* c, const char* hook) {
  const std::string where = c ? std::string(c->TypeName()) : std::string("engine");
  try {
    // Rethrows the exception being handled to find its type, so this must be called from within a
    // catch block; with no exception in flight the throw would end the process.
    throw;
  } catch (const std::exception& e) {
    Log::Error("Exception in " + where + "." + hook + ": " + e.what());
  } catch (...) {
    Log::Error("Unknown exception in " + where + "." + hook);
  }
}

Engine::Engine(EngineOptions options) : _options(std::move(options)) {
  assert(!g_current && "only one engine runs at a time");
  g_current = this;
  _generation = ++g_generations;
  _resources.contentDir = _options.contentDir;
  _dataDir = _options.dataDir.empty() ? Files::DefaultDataDir() : _options.dataDir;
  _renderEveryFrame = !_options.headless;
  Random::Seed(_options.seed);
  InputState::Reset();
  // Comes last, so that a factory finds the engine current, with its options, folders, random seed
  // and input state already set.
  FacilityRegistry::CreateAll(*this);
}

Engine::~Engine() {
  // Objects go first, while the facilities their hooks may use still exist; the facilities go
  // while this engine is still the current one.
  Shutdown();
  _facilities.clear();
  InputState::Reset();
  if (g_current == this) g_current = nullptr;
}

void Engine::AddFacility(std::unique_ptr<Facility> facility) { _facilities.push_back(std::move(facility)); }

void Engine::Start() {
  if (_started) return;
  _started = true;
  LoadHooks::RunAll();
  if (_options.loadFirstScene) {
    std::string first = _options.firstScene;
    if (first.empty()) {
      bool found = false;
      Json settings;
      try {
        settings = Resources::ReadContentJson("BuildSettings", &found);
      } catch (const ContentError& e) {
        // Kept as the start error, so the more general message about a missing first scene below
        // does not replace it.
        _startError = e.what();
      }
      if (found && settings.is_object() && settings.contains("scenes") && settings["scenes"].is_array() &&
          !settings["scenes"].empty() && settings["scenes"][0].is_string()) {
        first = settings["scenes"][0].get<std::string>();
      } else if (_startError.empty()) {
        _startError = "BuildSettings.json: no first scene (expected \"scenes\": [\"Name\", ...])";
      }
      if (!_startError.empty()) Log::Error(_startError);
    }
    if (!first.empty()) {
      SceneLoader::Load(first);
      // QueueSceneLoad is what sets the flag, so finding it still false here means that no load
      // was queued.
      if (!_hasPendingScene && _startError.empty())
        _startError = "the first scene \"" + first + "\" is not in the content folder";
    }
  }
}

void Engine::RunFrames(int count) {
  for (int i = 0; i < count && !_shutDown; ++i) RunFrame();
}

void Engine::RunSeconds(double seconds) {
  // The small tolerance absorbs rounding: sixty frames of 1/60 s may add up to a hair under 1 s,
  // which would otherwise cost a sixty-first frame.
  double end = _clock.realTime + seconds - 1e-9;
  while (_clock.realTime < end && !_shutDown) RunFrame();
}

void Engine::RunFrame(double dt) {
  if (_shutDown) return;
  if (_quitRequested) {
    Shutdown();
    return;
  }
  // Set before Start, so a load-time hook that calls Shutdown also just requests the quit.
  _inFrame = true;
  if (!_started) Start();
  // 1. Time.
  int steps = _frameClock.BeginFrame(dt);

  // 2. Scene load.
  if (_hasPendingScene) {
    _stepsCancelled = false;
    LoadPendingScene();
    // The step count was taken before the load. If 3 steps were due and the load restarted game
    // time, all 3 are dropped, and the exchange clears the flag for the next load.
    if (std::exchange(_stepsCancelled, false)) steps = 0;
  }

  // 3. Physics steps.
  for (int i = 0; i < steps; ++i) {
    _frameClock.BeginStep();
    // Repeated in each step, so a component created during one step is started before the next
    // step's physics hooks run.
    _life.RunPendingStarts();
    _life.RunPhase(Hook::PhysicsStep);
    for (auto& f : _facilities) Guard(nullptr, "PhysicsStep", [&] { f->PhysicsStep(static_cast<float>(Clock::FIXED_STEP)); });
    // The step's destruction point is part of the step: due times compare
    // with the step's time, and its hooks read it too.
    _life.DestructionPoint(_clock.Now());
    _frameClock.EndStep();
  }

  // 4. Input.
  for (auto& f : _facilities) Guard(nullptr, "PollInput", [&] { f->PollInput(); });
  InputState::ApplyQueued();
  for (auto& f : _facilities) Guard(nullptr, "RoutePointers", [&] { f->AfterInput(); });

  // 5. Frame updates.
  _life.RunPendingStarts();
  _life.RunPhase(Hook::FrameUpdate);

  // 6. Routines.
  _routines.ResumeFrameWaits();

  // 7. Animation.
  for (auto& f : _facilities) Guard(nullptr, "Animate", [&] { f->Animate(static_cast<float>(_clock.deltaTime)); });

  // 8. After updates.
  _life.RunPhase(Hook::AfterUpdate);
  for (auto& f : _facilities) Guard(nullptr, "AfterUpdate", [&] { f->AfterUpdate(static_cast<float>(_clock.realFrameDelta)); });

  // 9. Destruction point.
  _life.DestructionPoint(_clock.Now());

  // 10. Rendering.
  if (_renderEveryFrame || _renderNext) {
    // Cleared before rendering, so a request made by a Render call counts for the next frame.
    _renderNext = false;
    for (auto& f : _facilities) Guard(nullptr, "Render", [&] { f->Render(); });
  }

  // 11. End of frame.
  _routines.ResumeEndOfFrame();

  // Must be cleared before the call below, or Shutdown would merely request the quit again.
  _inFrame = false;
  if (_quitRequested) Shutdown();
}

void Engine::RestartGameTime() {
  // Due times move back by the time already played: at game time 12, a destroy due at 15 becomes
  // due at 3 and still has 3 seconds left. The value is taken before the clock is zeroed.
  const double by = -_clock.gameTime;
  _life.ShiftDestroyTimes(by);
  _routines.ShiftGameTime(by);
  _clock.gameTime = 0;
  _clock.fixedTime = 0;
  _clock.accumulator = 0;
  _clock.timeScale = 1;
  _clock.deltaTime = _clock.realFrameDelta;
  if (_loadingScene) _stepsCancelled = true;
}

void Engine::Shutdown() {
  if (_inFrame) {
    // Tearing down now would free what the running frame still walks.
    RequestQuit();
    return;
  }
  if (_shutDown) return;
  // Set before any hook runs, so a hook that calls Shutdown again returns at once.
  _shutDown = true;
  if (g_current != this) return;
  // The order matters: quitting subscribers still find the objects, the objects' hooks still find
  // working facilities, and the facilities shut down last.
  _quitting.Fire();
  TearDownAll();
  _routines.Clear();
  for (auto& f : _facilities) Guard(nullptr, "Shutdown", [&] { f->Shutdown(); });
}

void Engine::TearDownAll() {
  // Persistent or not, every object goes.
  DestroyTopLevel(false);
  _life.ForgetPending();
}

void Engine::DestroyTopLevel(bool keepPersistent) {
  // Top-level objects in creation order. Their hooks may create objects or
  // move one top-level object under another, so the snapshot is held
  // through references and taken again until nothing is left to destroy.
  for (int round = 0; round < 8; ++round) {
    // If destroying A makes its hook create B, the first round takes A, the second B, and the
    // third finds nothing and returns. The limit of eight rounds stops hooks that create a new
    // object every time from looping forever.
    std::vector<Ref<Object>> roots;
    for (Object* root : RootObjects())
      if (!keepPersistent || !root->Persistent()) roots.emplace_back(root);
    if (roots.empty()) return;
    for (auto& ref : roots) {
      // A hook of an earlier root may have destroyed this one or moved it under another object; in
      // the second case its new parent decides what happens to it.
      Object* root = ref.Get();
      if (root && !root->Parent()) _life.DestroyObjectNow(root);
    }
  }
}

std::vector<Object*> Engine::RootObjects() const {
  std::vector<Object*> roots;
  for (const auto& o : _objects) if (!o->Parent() && !o->Building()) roots.push_back(o.get());
  std::sort(roots.begin(), roots.end(), [](const Object* a, const Object* b) { return a->CreationSeq() < b->CreationSeq(); });
  return roots;
}

Object* Engine::FindObject(std::string_view name) const {
  // The whole list is scanned, as it is not in creation order: of two objects with this name and
  // sequence numbers 7 and 3, the one with 3 is returned. Objects still being built are not found.
  Object* first = nullptr;
  for (const auto& o : _objects)
    if (!o->Building() && o->Name() == name && (!first || o->CreationSeq() < first->CreationSeq())) first = o.get();
  return first;
}

// ---- Scenes -------------------------------------------------------------------

void Engine::QueueSceneLoad(std::string name, std::shared_ptr<SceneLoad> op) {
  // The last name wins but every operation is kept: after requests for A and then B in one frame,
  // only B loads, and a successful load marks both operations done.
  _pendingScene = std::move(name);
  _hasPendingScene = true;
  if (op) _pendingOps.push_back(std::move(op));
}

void Engine::AddScenePrep(ScenePrep prep) {
  if (std::find(_scenePreps.begin(), _scenePreps.end(), prep) == _scenePreps.end()) _scenePreps.push_back(prep);
}

void Engine::PrepareScene(std::span<Object* const> roots) {
  for (ScenePrep prep : _scenePreps) prep(roots);
}

void Engine::LoadPendingScene() {
  // The request is taken over before any hook runs, so a load queued by a hook during this one
  // stays pending for the next frame instead of being wiped.
  _hasPendingScene = false;
  std::string name = _pendingScene;
  auto ops = std::move(_pendingOps);
  _pendingOps.clear();
  std::shared_ptr<SceneAsset> scene;
  try {
    // Fetched before anything is unloaded, so a scene that cannot be read leaves the current one
    // in place.
    scene = platform::Resources::Require<SceneAsset>("Scenes/" + name);
  } catch (const std::exception& e) {
    Log::Error(std::string("Cannot load scene \"") + name + "\": " + e.what());
    if (!_loadedAScene && _startError.empty()) _startError = std::string("cannot load the first scene: ") + e.what();
    return;
  }
  // Unload: every top-level object not marked persistent, also the ones
  // that the unloading objects' hooks create.
  DestroyTopLevel(true);
  _activeScene = name;
  _loadingScene = true;
  // Guard logs what a subscriber throws, so the loading flag is always cleared and the build goes
  // on.
  Guard(nullptr, "SceneBuilding", [&] { _sceneBuilding.Fire(); });
  _loadingScene = false;
  try {
    TemplateInstancer::BuildScene(*scene);
  } catch (const std::exception& e) {
    Log::Error(std::string("Cannot load scene \"") + name + "\": " + e.what());
    if (!_loadedAScene && _startError.empty()) _startError = std::string("cannot load the first scene: ") + e.what();
  }
  // Reached after a failed build too, since the old scene is gone by then; later load failures are
  // logged but no longer become the start error.
  _loadedAScene = true;
  for (auto& op : ops) op->_done = true;
}

}  // namespace platform
