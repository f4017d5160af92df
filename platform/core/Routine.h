#pragma once
// Resumable routines on C++20 coroutines. A component starts one with
// Component::StartRoutine; starting runs it at once up to its first
// suspension. A routine may wait for:
//
//   co_await NextFrame{};          resumes at frame step 6 of the next frame
//   co_await WaitSeconds{s};       after s seconds of game time (scaled; does
//                                  not pass while the time scale is 0), step 6
//   co_await WaitRealSeconds{s};   after s seconds of unscaled time, step 6
//   co_await EndOfFrame{};         step 11, after rendering
//
// A wait of zero or less still resumes in a later frame (end of frame: the
// end of the current frame). A routine stops for good, without running
// further, when its host object is deactivated or destroyed or the host
// component is destroyed; disabling only the component does not stop it. An
// error escaping a routine is logged and ends that routine only.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"

namespace platform {

class Component;
class RoutineScheduler;

class Routine {
 public:
  struct promise_type {
    Component* host = nullptr;
    LifeToken* hostToken = nullptr;  // one reference held while hosted
    uint32_t hostEpoch = 0;
    RoutineScheduler* scheduler = nullptr;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    ~promise_type() { if (hostToken) hostToken->Release(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : _h(h) {}
  Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) { Reset(); _h = std::exchange(o._h, {}); }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  explicit operator bool() const { return static_cast<bool>(_h); }
  /// Gives up ownership of the coroutine (the scheduler takes it).
  Handle Release() { return std::exchange(_h, {}); }

 private:
  void Reset() { if (_h) { _h.destroy(); _h = {}; } }
  Handle _h;
};

enum class WaitKind : uint8_t { NextFrame, GameSeconds, RealSeconds, EndOfFrame };

/// Awaiter shared by the four waits.
struct RoutineWait {
  WaitKind kind;
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct NextFrame : RoutineWait { NextFrame() : RoutineWait{WaitKind::NextFrame, 0} {} };
struct WaitSeconds : RoutineWait { explicit WaitSeconds(double s) : RoutineWait{WaitKind::GameSeconds, s} {} };
struct WaitRealSeconds : RoutineWait { explicit WaitRealSeconds(double s) : RoutineWait{WaitKind::RealSeconds, s} {} };
struct EndOfFrame : RoutineWait { EndOfFrame() : RoutineWait{WaitKind::EndOfFrame, 0} {} };

/// Keeps the suspended routines and resumes them at their points in the
/// frame. Owned by the engine.
class RoutineScheduler {
 public:
  ~RoutineScheduler();
  /// Runs the routine up to its first suspension, hosted by `host`.
  /// Returns false (and destroys it) when the host cannot host routines.
  bool Start(Component* host, Routine routine);
  /// Frame loop step 6: next-frame and timed waits that are due.
  void ResumeFrameWaits();
  /// Frame loop step 11: end-of-frame waits.
  void ResumeEndOfFrame();
  /// Destroys every routine (engine shutdown).
  void Clear();
  size_t Count() const { return _waiting.size() + _endOfFrame.size(); }
  /// Game time moved by `by` seconds (a restart of the game clock): the
  /// waits in game time keep the time they have left.
  void ShiftGameTime(double by);

 private:
  friend struct RoutineWait;
  struct Entry {
    Routine::Handle h;
    WaitKind kind;
    double until;
    uint64_t frame;
  };
  void Suspend(Routine::Handle h, WaitKind kind, double seconds);
  void Resume(Routine::Handle h);
  static bool Stale(const Routine::Handle& h);
  std::vector<Entry> _waiting, _endOfFrame, _scratch, _endOfFrameScratch;
};

}  // namespace platform
