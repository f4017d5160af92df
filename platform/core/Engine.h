#pragma once
// The engine: owns objects, components, clocks, routines, resources and the
// facilities, and runs the frame loop. One engine runs at a time; the static
// accessors (Time, Input, Resources, SceneLoader, Prefs, Files) read the
// current one. Tests start a fresh engine per test.
//
// Per frame, in this order:
//   1. Time: unscaled dt (at most 1/3 s); scaled dt = dt x time scale; game
//      time, unscaled time and frame count advance.
//   2. A pending scene load takes effect.
//   3. Physics steps, while the scaled accumulator holds a fixed step
//      (0.02 s): pending starts, OnPhysicsStep, the world step and its
//      contact and trigger callbacks (facilities), a destruction point.
//      Throughout a step game time reads the step's time, so waits and
//      delayed destroys begun there count from it.
//   4. Input: backends poll, injected input is applied, the UI kit routes
//      pointer notifications.
//   5. Pending starts, then OnFrameUpdate.
//   6. Routines waiting for the next frame or for a time that has passed.
//   7. Animation (facilities' Animate).
//   8. OnAfterUpdate; facilities' AfterUpdate (audio, in unscaled time).
//   9. Destruction point.
//  10. Rendering (headless only when a picture is asked for).
//  11. Routines waiting for the end of the frame.
// A quit request is carried out after step 11: the quitting event fires,
// then every object is torn down (disabled, destroyed).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Backends.h"
#include "platform/core/Event.h"
#include "platform/core/Facility.h"
#include "platform/core/FrameClock.h"
#include "platform/core/FramePhases.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"

namespace platform {

struct EngineOptions {
  std::string contentDir;        // folder holding the designer data
  std::string dataDir;           // empty: Files::DefaultDataDir()
  bool headless = true;          // no window, no audio device, simulated time
  double frameDt = 1.0 / 60.0;   // simulated seconds per frame (headless)
  uint64_t seed = 1;             // seed of the shared random generator
  std::string firstScene;        // empty: the first scene of the build settings
  bool loadFirstScene = true;    // false: start with an empty world (tests)
  int width = 1280, height = 720;  // window or picture size in pixels
  bool quietAudio = false;       // window mode: never open an audio device
  bool touch = false;            // run in the touch form (PlatformInfo::TouchScreen)
  BackendNames backends;         // empty names: the defaults for the mode (Backends.h)
};

class Engine {
 public:
  explicit Engine(EngineOptions options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The running engine, or nullptr.
  static Engine* Current();

  /// Runs the load-time hooks, then queues the first scene (which loads at
  /// the start of the first frame).
  void Start();
  /// Why the run could not start: the build settings name no first scene, or
  /// the first scene cannot be loaded (known once the first frame has run).
  /// Empty while nothing has gone wrong.
  const std::string& StartError() const { return _startError; }
  /// One frame with the options' simulated dt.
  void RunFrame() { RunFrame(_options.frameDt); }
  /// One frame of `dt` real seconds.
  void RunFrame(double dt);
  void RunFrames(int count);
  /// Frames of the simulated dt until `seconds` of unscaled time have passed.
  void RunSeconds(double seconds);
  /// Ends the run after the current frame; requested between frames, the
  /// next RunFrame shuts down without running a frame.
  void RequestQuit() { _quitRequested = true; }
  bool QuitRequested() const { return _quitRequested; }
  bool HasShutDown() const { return _shutDown; }
  /// Fires the quitting event and tears every object down. Idempotent.
  /// Called during a frame, it acts as RequestQuit.
  void Shutdown();

  /// The application-quitting event.
  Event& Quitting() { return _quitting; }
  /// Fired in a scene load once the last scene's objects are gone and
  /// before the new scene's are built; ActiveSceneName() names the new one.
  Event& SceneBuilding() { return _sceneBuilding; }
  /// Called with a loaded scene's top-level objects once they are assembled
  /// and before any of their components hears of them (OnCreated): the
  /// layer above hands the scene's objects what they share (the game, its
  /// session). Registered once per engine (a second call with the same
  /// function keeps one entry); run in registration order.
  using ScenePrep = void (*)(std::span<Object* const> roots);
  void AddScenePrep(ScenePrep prep);
  /// Starts game time afresh: game time and fixed time read 0, the physics
  /// step accumulator is empty and the time scale is 1; waits and delayed
  /// destroys in game time keep the time they have left. Called during a
  /// scene load, the frame of the load runs no physics step, so the new
  /// scene's first steps do not depend on what came before.
  void RestartGameTime();
  Clock& GetClock() { return _clock; }
  const EngineOptions& Options() const { return _options; }
  const std::string& DataDir() const { return _dataDir; }
  ResourceCache& Cache() { return _resources; }
  RoutineScheduler& Routines() { return _routines; }
  /// The per-hook component lists of the frame loop.
  const FramePhases& Phases() const { return _phases; }

  /// Asks for step 10 in the coming frames (always on in window mode).
  void SetRenderEveryFrame(bool on) { _renderEveryFrame = on; }
  /// Asks for step 10 in the next frame only.
  void RequestRender() { _renderNext = true; }
  /// Asks the renderer to write a PNG of the next rendered frame.
  void RequestScreenshot(std::string path) { _screenshotPath = std::move(path); _renderNext = true; }
  /// The pending screenshot path (cleared by taking it), or "".
  std::string TakeScreenshotRequest() { return std::exchange(_screenshotPath, {}); }
  /// Unique per engine instance, for caches keyed by the running engine.
  uint64_t Generation() const { return _generation; }

  void AddFacility(std::unique_ptr<Facility> facility);
  template <class F>
  F* GetFacility() const {
    for (const auto& f : _facilities) if (auto* p = dynamic_cast<F*>(f.get())) return p;
    return nullptr;
  }

  // ---- Objects ---------------------------------------------------------------
  /// Live objects (including ones whose destruction is pending).
  size_t ObjectCount() const { return _objects.size(); }
  std::vector<Object*> RootObjects() const;
  /// The first live object with this name, anywhere in the hierarchy.
  Object* FindObject(std::string_view name) const;
  /// Every live component of type T, in creation order.
  template <class T>
  std::vector<T*> FindAll() const {
    std::vector<T*> out;
    for (const auto& o : _objects) o->FindAll<T>(out);
    // The object list is not kept in creation order (removal swaps).
    std::sort(out.begin(), out.end(), [](const T* a, const T* b) {
      return static_cast<const Component*>(a)->CreationSeq() < static_cast<const Component*>(b)->CreationSeq();
    });
    return out;
  }

  // ---- Used by Object, SceneLoader and the instancers ------------------------
  // The engine's side of objects and components is its Lifecycle.
  Lifecycle& Life() { return _life; }
  Object* NewObject(std::string name, bool building) { return _life.NewObject(std::move(name), building); }
  static std::unique_ptr<Object> NewDetachedObject(std::string name) { return Lifecycle::NewDetachedObject(std::move(name)); }
  void FinishBuild(std::span<Object* const> roots) { _life.FinishBuild(roots); }
  /// Runs the scene preparers on a scene's new top-level objects.
  void PrepareScene(std::span<Object* const> roots);
  void FinishBuild(Object* root) { _life.FinishBuild(std::span<Object* const>(&root, 1)); }
  void RequestDestroy(Object* o, float delay) { _life.RequestDestroy(o, delay); }
  void RequestDestroy(Component* c, float delay) { _life.RequestDestroy(c, delay); }
  void OnAttached(Component* c) { _life.OnAttached(c); }
  void OnActiveChanged(Object* o) { _life.OnActiveChanged(o); }
  void OnParentChanged(Object* o, Object* oldParent) { _life.OnParentChanged(o, oldParent); }
  void BeginHierarchyEdit() { _life.BeginHierarchyEdit(); }
  void EndHierarchyEdit() { _life.EndHierarchyEdit(); }
  void NotifyEnabledChanged(Component* c) { _life.NotifyEnabledChanged(c); }
  void QueueSceneLoad(std::string name, std::shared_ptr<SceneLoad> op);
  const std::string& ActiveSceneName() const { return _activeScene; }
  /// Calls `fn` and logs (instead of propagating) any exception, naming where.
  template <class F>
  void Guard(const Component* c, const char* hook, F&& fn);
  /// Logs the exception being handled, naming the component's type and the
  /// hook (called from a catch block).
  [[gnu::cold, gnu::noinline]] static void ReportHookException(const Component* c, const char* hook);

 private:
  void LoadPendingScene();
  void TearDownAll();
  void DestroyTopLevel(bool keepPersistent);

  EngineOptions _options;
  std::string _dataDir;
  Clock _clock;
  FrameClock _frameClock{_clock};
  ResourceCache _resources;
  RoutineScheduler _routines;
  Event _quitting;
  Event _sceneBuilding;
  std::vector<ScenePrep> _scenePreps;
  std::vector<std::unique_ptr<Facility>> _facilities;
  std::vector<std::unique_ptr<Object>> _objects;
  FramePhases _phases;  // per hook: the components that implement it
  Lifecycle _life{*this, _objects, _phases, _clock};
  std::string _pendingScene;
  std::vector<std::shared_ptr<SceneLoad>> _pendingOps;
  std::string _activeScene;
  std::string _screenshotPath;
  uint64_t _generation = 0;
  bool _hasPendingScene = false;
  bool _started = false;
  bool _loadedAScene = false;
  std::string _startError;
  bool _quitRequested = false;
  bool _shutDown = false;
  bool _inFrame = false;
  bool _loadingScene = false;
  bool _stepsCancelled = false;  // the game time restarted in this frame's scene load
  bool _renderEveryFrame = false;
  bool _renderNext = false;
};

/// Factories of the facilities every engine gets, registered by the
/// facility's own source file (ZK_FACILITY). Created in ascending order.
class FacilityRegistry {
 public:
  using Factory = std::unique_ptr<Facility> (*)(Engine&);
  static bool Register(int order, Factory factory);
  static void CreateAll(Engine& engine);
};

}  // namespace platform

#define ZK_CONCAT_INNER(a, b) a##b
#define ZK_CONCAT(a, b) ZK_CONCAT_INNER(a, b)
/// Registers a facility factory `std::unique_ptr<Facility> fn(Engine&)`.
#define ZK_FACILITY(order, factory) \
  static const bool ZK_CONCAT(zk_facility_, __LINE__) = ::platform::FacilityRegistry::Register(order, factory)

#include "platform/core/EngineGuard.inl"
