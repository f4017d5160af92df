#include "platform/core/SaveQueue.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "platform/core/Engine.h"
#include "platform/core/Facility.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define ZK_SAVE_THREAD 0
#else
#define ZK_SAVE_THREAD 1
#endif

SaveQueue::Outcome Carry(const SaveQueue::Write& write) {
  try {
    return write();
  } catch (const std::exception& e) {
    return {false, e.what()};
  } catch (...) {
    return {false, "an unknown error"};
  }
}

class Writer {
 public:
  ~Writer() {
    if (!_thread) return;
    if (_owner != ::getpid()) {
      // A forked child's copy: the thread lives in the parent only.
      static_cast<void>(_thread.release());
      return;
    }
    {
      std::lock_guard lock(_m);
      _stop = true;
    }
    _work.notify_one();
    _thread->join();  // after the writes still queued: none is lost at exit
  }

  void Submit(SaveQueue::Write write, SaveQueue::Done done) {
#if ZK_SAVE_THREAD
    if (!Forked()) {
      {
        std::lock_guard lock(_m);
        StartLocked();
        _jobs.push_back({std::move(write), std::move(done)});
        _unfinished.fetch_add(1, std::memory_order_relaxed);
      }
      _work.notify_one();
      return;
    }
#endif
    // No writer thread to hand it to: write now, report at the next delivery.
    SaveQueue::Outcome outcome = Carry(write);
    std::lock_guard lock(_m);
    Finish(std::move(outcome), std::move(done));
  }

  /// Starts the writer thread now rather than with the first write.
  void Start() {
#if ZK_SAVE_THREAD
    if (Forked()) return;
    std::lock_guard lock(_m);
    StartLocked();
#endif
  }

  void Deliver() {
    if (!_hasFinished.load(std::memory_order_acquire)) return;
    std::vector<Finished> batch;
    {
      std::lock_guard lock(_m);
      batch.swap(_finished);
      _hasFinished.store(false, std::memory_order_relaxed);
    }
    for (Finished& f : batch) {
      if (!f.done) continue;
      try {
        f.done(f.outcome);
      } catch (const std::exception& e) {
        Log::Error(std::string("A save's result could not be handled: ") + e.what());
      }
    }
  }

  void Wait() {
    if (_unfinished.load(std::memory_order_acquire) == 0 || Forked()) return;
    std::unique_lock lock(_m);
    _idle.wait(lock, [&] { return _unfinished.load(std::memory_order_relaxed) == 0; });
  }

  bool Idle() const { return _unfinished.load(std::memory_order_acquire) == 0; }

 private:
  struct Job {
    SaveQueue::Write write;
    SaveQueue::Done done;
  };
  struct Finished {
    SaveQueue::Outcome outcome;
    SaveQueue::Done done;
  };

  bool Forked() const { return _thread && _owner != ::getpid(); }

  // Under the lock.
  void StartLocked() {
#if ZK_SAVE_THREAD
    if (_thread) return;
    _owner = ::getpid();
    _thread = std::make_unique<std::thread>([this] { Run(); });
#endif
  }

  // Under the lock.
  void Finish(SaveQueue::Outcome outcome, SaveQueue::Done done) {
    _finished.push_back({std::move(outcome), std::move(done)});
    _hasFinished.store(true, std::memory_order_release);
  }

  void Run() {
    std::unique_lock lock(_m);
    for (;;) {
      _work.wait(lock, [&] { return _stop || !_jobs.empty(); });
      if (_jobs.empty()) return;
      Job job = std::move(_jobs.front());
      _jobs.pop_front();
      lock.unlock();
      SaveQueue::Outcome outcome = Carry(job.write);
      job.write = nullptr;  // its bytes are freed here, off the frame
      lock.lock();
      // The result handler goes back whole: it is run and destroyed on the
      // frame thread.
      Finish(std::move(outcome), std::move(job.done));
      if (_unfinished.fetch_sub(1, std::memory_order_release) == 1) _idle.notify_all();
    }
  }

  std::mutex _m;
  std::condition_variable _work, _idle;
  std::deque<Job> _jobs;
  std::vector<Finished> _finished;
  std::atomic<size_t> _unfinished{0};
  std::atomic<bool> _hasFinished{false};
  bool _stop = false;
  std::unique_ptr<std::thread> _thread;
  pid_t _owner = 0;
};

Writer& TheWriter() {
  static Writer writer;
  return writer;
}

// Each engine delivers the results once per frame and waits for every write
// when it shuts down. The writer starts with the first engine, so a game's
// first save does not pay for starting a thread.
class SaveDelivery final : public Facility {
 public:
  SaveDelivery() { TheWriter().Start(); }
  void AfterUpdate(float) override { TheWriter().Deliver(); }
  void Shutdown() override { SaveQueue::Flush(); }
};

std::unique_ptr<Facility> MakeSaveDelivery(Engine&) { return std::make_unique<SaveDelivery>(); }

}  // namespace

void SaveQueue::Submit(Write write, Done done) { TheWriter().Submit(std::move(write), std::move(done)); }
void SaveQueue::Deliver() { TheWriter().Deliver(); }
void SaveQueue::Wait() { TheWriter().Wait(); }
void SaveQueue::Flush() {
  Wait();
  Deliver();
}
bool SaveQueue::Idle() { return TheWriter().Idle(); }

ZK_FACILITY(900, &MakeSaveDelivery);

}  // namespace platform
