/*
 * Runs coroutines on behalf of components and decides when each continues. Starting one ties it to
 * its host and runs it to its first wait; the awaiter then files the handle in one of two lists,
 * which the frame loop drains at separate points. From the start on, the scheduler owns the handle
 * and destroys it when the routine finishes, its host goes stale or everything is cleared.
 */
#include "platform/core/Routine.h"

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace platform {

// Rethrowing is how the active exception's type is found. Since nothing leaves this function, the
// coroutine goes on to its final suspension and is destroyed like a finished one.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Exception in routine of ") + (host ? std::string(host->TypeName()) : "?") + ": " + e.what());
  } catch (...) {
    Log::Error("Unknown exception in a routine");
  }
}

void RoutineWait::await_suspend(Routine::Handle h) const {
  if (h.promise().scheduler) h.promise().scheduler->Suspend(h, kind, seconds);
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

bool RoutineScheduler::Start(Component* host, Routine routine) {
  Object* o = host->GetObject();
  bool dying = !host->IsAlive() || host->Life().Ending() || (o && o->_dying);
  if (!o || dying || !o->ActiveInTree()) {
    Log::Error(std::string("Cannot start a routine on ") + std::string(host->TypeName()) + " of \"" +
               (o ? o->Name() : std::string("?")) + "\": " +
               (dying ? "it is being destroyed" : "the object is inactive"));
    // The routine was passed by value and not released, so returning destroys it before any of its
    // body has run.
    return false;
  }
  Routine::Handle h = routine.Release();
  auto& p = h.promise();
  p.host = host;
  p.hostToken = host->Token();
  // The held reference keeps the token readable after the host is gone; the promise's destructor
  // gives it back.
  p.hostToken->Acquire();
  p.hostEpoch = host->_routineEpoch;
  p.scheduler = this;
  // The promise must be filled in by now, because the body may wait or throw during this first
  // run.
  Resume(h);
  return true;
}

void RoutineScheduler::Resume(Routine::Handle h) {
  h.resume();
  // The final suspension keeps a finished frame allocated, so it has to be freed here.
  if (h.done()) h.destroy();
}

bool RoutineScheduler::Stale(const Routine::Handle& h) {
  const auto& p = h.promise();
  // The token is tested before `host` is followed, as the pointer may dangle once the token is
  // dead. A changed epoch ends the routines of a host that is still alive.
  return !p.hostToken || !p.hostToken->alive || p.host->_routineEpoch != p.hostEpoch;
}

void RoutineScheduler::Suspend(Routine::Handle h, WaitKind kind, double seconds) {
  Engine* e = Engine::Current();
  const Clock& clock = e->GetClock();
  Entry entry{h, kind, 0, clock.frameCount};
  if (kind == WaitKind::GameSeconds) entry.until = clock.Now() + seconds;  // a physics step's own time inside one
  else if (kind == WaitKind::RealSeconds) entry.until = clock.realTime + seconds;
  if (kind == WaitKind::EndOfFrame) _endOfFrame.push_back(entry);
  else _waiting.push_back(entry);
}

void RoutineScheduler::ShiftGameTime(double by) {
  // A wait until 53 at game time 50 has 3 seconds left; moving the clock by -50 makes it 3 at time
  // 0.
  for (Entry& e : _waiting)
    if (e.kind == WaitKind::GameSeconds) e.until += by;
}

void RoutineScheduler::ResumeFrameWaits() {
  if (_waiting.empty()) return;
  const Clock& clock = Engine::Current()->GetClock();
  _scratch.clear();
  _scratch.swap(_waiting);
  // _waiting now collects what resumes suspend again, and what is not due.
  std::vector<Entry> pending;
  pending.swap(_scratch);
  for (Entry& e : pending) {
    if (Stale(e.h)) { e.h.destroy(); continue; }
    // A wait begun in frame 10 is due in frame 11 at the earliest, even for zero seconds. The 1e-9
    // below absorbs rounding in the summed times.
    bool due = e.frame < clock.frameCount;
    if (due && e.kind == WaitKind::GameSeconds) due = clock.gameTime + 1e-9 >= e.until;
    if (due && e.kind == WaitKind::RealSeconds) due = clock.realTime + 1e-9 >= e.until;
    if (due) Resume(e.h);
    else _waiting.push_back(e);
  }
  pending.clear();
  // Clearing keeps the capacity, so the larger buffer is saved for a later frame.
  if (_scratch.capacity() < pending.capacity()) _scratch.swap(pending);
}

void RoutineScheduler::ResumeEndOfFrame() {
  if (_endOfFrame.empty()) return;
  // Waits begun while these resume go to the next frame's list; the two
  // buffers trade places so that no frame allocates.
  std::vector<Entry> pending;
  pending.swap(_endOfFrameScratch);
  // After both swaps `pending` holds the waits and `_endOfFrame` the empty spare buffer.
  pending.swap(_endOfFrame);
  for (Entry& e : pending) {
    if (Stale(e.h)) { e.h.destroy(); continue; }
    Resume(e.h);
  }
  pending.clear();
  _endOfFrameScratch.swap(pending);
}

void RoutineScheduler::Clear() {
  // Destroying a frame may release a chain whose destructor touches nothing
  // here, but swap first anyway so the lists are never walked mid-change.
  std::vector<Entry> a, b;
  a.swap(_waiting);
  b.swap(_endOfFrame);
  for (auto& e : a) e.h.destroy();
  for (auto& e : b) e.h.destroy();
}

}  // namespace platform
