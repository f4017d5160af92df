#pragma once
// Durable writes off the frame. A save that must reach the disk (a temporary
// file, fsync, a rename, the folder synced) costs milliseconds; the frame
// that asks for it hands the bytes over and goes on. One writer thread
// carries the writes out in the order they were asked for, so writes to the
// same file never overtake one another, and their results come back to the
// frame thread: the running engine delivers the results that have arrived
// once per frame (after the after-update step), so a failure can be told on
// screen a frame or so after the save was asked for.
//
// Anything that touches a saved file directly (a synchronous save, a load,
// a delete) waits for the queue first (`Wait`). An engine's shutdown waits
// for every pending write and delivers its result, and so does a run's
// summary (RunReport::Build), so what a run reports is what reached the disk.
//
// Where there are no threads (the browser build) the write is carried out at
// once, inside `Submit`, and only its result waits for the next delivery.

#include <functional>
#include <string>

namespace platform {

class SaveQueue {
 public:
  struct Outcome {
    bool ok = true;
    std::string why;  // what went wrong, when not ok
  };
  /// Carries the write out; runs on the writer thread, so it must touch only
  /// what it owns (its captured bytes, the file) and thread-safe state.
  using Write = std::function<Outcome()>;
  /// Hears the outcome on the frame thread. May be empty.
  using Done = std::function<void(const Outcome&)>;

  /// Queues a write behind every write asked for before it. A write that
  /// throws fails with the exception's message.
  static void Submit(Write write, Done done = {});
  /// Runs, in order, the results of the writes that have finished.
  static void Deliver();
  /// Blocks until every write asked for so far has finished; their results
  /// stay for the next delivery.
  static void Wait();
  /// Wait, then Deliver.
  static void Flush();
  /// No write is queued or running.
  static bool Idle();
};

}  // namespace platform
