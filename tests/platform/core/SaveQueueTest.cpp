// Writes off the frame: their order, where their results are heard, what an
// engine waits for, and store saves that keep every guarantee of a
// synchronous save.

#include "platform/core/SaveQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestEngine.h"
#include "platform/core/Files.h"
#include "platform/core/RunReport.h"
#include "platform/core/StoreFile.h"

using platform::Files;
using platform::SaveQueue;
using platform::StoreFile;
using testing_support::TempDir;
using testing_support::TestEngine;

namespace {

// Holds the writer thread until opened.
class Gate {
 public:
  void Pass() {
    std::unique_lock lock(_m);
    _cv.wait(lock, [&] { return _open; });
  }
  void Open() {
    {
      std::lock_guard lock(_m);
      _open = true;
    }
    _cv.notify_all();
  }

 private:
  std::mutex _m;
  std::condition_variable _cv;
  bool _open = false;
};

std::string Read(const std::string& path) {
  std::string text;
  Files::ReadText(path, text);
  return text;
}

}  // namespace

TEST(SaveQueue, WritesRunInOrderOffTheCallingThreadAndAreHeardOnlyWhenDelivered) {
  const auto caller = std::this_thread::get_id();
  std::vector<int> written;  // touched by the writer only, read after Wait
  std::vector<int> heard;
  std::atomic<bool> offThread{true};
  for (int i = 0; i < 50; ++i) {
    SaveQueue::Submit(
        [&, i] {
          if (std::this_thread::get_id() == caller) offThread = false;
          written.push_back(i);
          return SaveQueue::Outcome{i % 7 != 3, i % 7 == 3 ? "no room" : ""};
        },
        [&, i](const SaveQueue::Outcome& out) {
          EXPECT_EQ(std::this_thread::get_id(), caller);
          EXPECT_EQ(out.ok, i % 7 != 3) << i;
          heard.push_back(i);
        });
  }
  SaveQueue::Wait();
  EXPECT_TRUE(SaveQueue::Idle());
  EXPECT_TRUE(offThread);
  EXPECT_TRUE(heard.empty()) << "results wait for a delivery";
  SaveQueue::Deliver();
  std::vector<int> expected(50);
  for (int i = 0; i < 50; ++i) expected[static_cast<size_t>(i)] = i;
  EXPECT_EQ(written, expected);
  EXPECT_EQ(heard, expected);

  SaveQueue::Submit([]() -> SaveQueue::Outcome { throw std::runtime_error("disk on fire"); },
                    [&](const SaveQueue::Outcome& out) {
                      EXPECT_FALSE(out.ok);
                      EXPECT_EQ(out.why, "disk on fire");
                      heard.push_back(-1);
                    });
  SaveQueue::Flush();
  EXPECT_EQ(heard.back(), -1);
}

// A frame never waits for a write; the frame after its end hears the result,
// and shutting the engine down waits for what is still on its way.
TEST(SaveQueue, AnEngineDeliversInItsFramesAndWaitsAtShutdown) {
  Gate gate;
  int heard = 0;
  {
    TestEngine t;
    SaveQueue::Submit([&] { gate.Pass(); return SaveQueue::Outcome{}; }, [&](const SaveQueue::Outcome&) { ++heard; });
    t.Frames(3);
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(SaveQueue::Idle());
    gate.Open();
    SaveQueue::Wait();
    t.Frame();
    EXPECT_EQ(heard, 1);

    Gate slow;
    SaveQueue::Submit([&] { slow.Pass(); return SaveQueue::Outcome{}; }, [&](const SaveQueue::Outcome&) { ++heard; });
    std::thread opener([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      slow.Open();
    });
    t.engine().Shutdown();
    opener.join();
    EXPECT_EQ(heard, 2);
  }
}

// Background saves keep what synchronous ones keep: the previous good copy,
// their order with a synchronous save or load of the same file, and a failure
// that is reported, counted and in the run's summary.
TEST(SaveQueue, StoreSavesInTheBackgroundKeepOrderPreviousCopyAndFailures) {
  TempDir dir;
  TestEngine t({.dataDir = dir.Path()});
  const std::string path = dir.File("s.json");
  auto good = StoreFile::MakeKnownGood(false);
  std::vector<bool> results;
  auto note = [&](bool saved, const std::string&) { results.push_back(saved); };

  Gate gate;
  SaveQueue::Submit([&] { gate.Pass(); return SaveQueue::Outcome{}; });
  StoreFile::SaveInBackground(path, "{\"n\":1}", good, "the test store", note);
  StoreFile::SaveInBackground(path, "{\"n\":2}", good, "the test store", note);
  EXPECT_FALSE(Files::Exists(path)) << "nothing is written on the calling thread";
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    gate.Open();
  });
  std::string why;
  // A synchronous save comes after the queued ones, never under them.
  ASSERT_TRUE(StoreFile::Save(path, "{\"n\":3}", good, why)) << why;
  opener.join();
  EXPECT_EQ(Read(path), "{\"n\":3}");
  EXPECT_EQ(Read(path + StoreFile::PREVIOUS_SUFFIX), "{\"n\":2}");  // each save kept the one before
  EXPECT_TRUE(good->load());
  t.Frame();
  EXPECT_EQ(results, (std::vector<bool>{true, true}));
  EXPECT_EQ(StoreFile::FailedSaves(), 0);

  // A save that cannot reach its file: reported when its result arrives.
  ASSERT_TRUE(Files::WriteAtomic(dir.File("blocker"), "a file, not a folder"));
  StoreFile::SaveInBackground(dir.File("blocker/s.json"), "{}", StoreFile::MakeKnownGood(false), "the test store", note);
  auto summary = platform::RunReport::Build();
  EXPECT_EQ(summary["saved"], false);
  EXPECT_EQ(results, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(StoreFile::FailedSaves(), 1);
  EXPECT_EQ(t.log().CountContaining(platform::LogLevel::Error, "Could not save the test store"), 1);
}
