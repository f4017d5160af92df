/*
 * Drives the static key-value store through a test engine and compares the values read back, the
 * exact text of kvs.dat and the log. The store loads when an engine starts and saves when it
 * quits, so an inner scope around an engine stands for one run of the program and must close
 * before the next engine starts. Tests that span runs, or plant a file for the store to find, keep
 * it in a TempDir that outlives the engines. The others work in the folder of their single engine.
 */
#include "vantrel/KVS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

#include "platform/core/Files.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/StoreFile.h"
#include "platform/core/SceneManager.h"
#include "tests/support/TestEngine.h"
#include "vantrel/InvalidOperationError.h"
#include "vantrel/VantrelConfig.h"

using platform::Files;
using platform::LogLevel;
using platform::StoreFile;
using testing_support::TempDir;
using testing_support::TestEngine;
using vantrel::KVS;

namespace {

// The fixture's configuration names the default file, "kvs.dat".
TestEngine StoreEngine(const std::string& dataDir = {}) {
  return TestEngine({.content = "vantrel", .dataDir = dataDir});
}

std::string ReadFile(const std::string& path) {
  std::string text;
  Files::ReadText(path, text);
  return text;
}

// Lists the float keys in table order, which is also the order in which they are written to the
// file.
std::vector<std::string> FloatKeys() {
  std::vector<std::string> keys;
  for (const auto& e : KVS::RawData().floats) keys.push_back(e.key);
  return keys;
}

std::string Key(size_t i) {
  std::string key = "f";
  key += std::to_string(i);
  return key;
}

}  // namespace

TEST(KVS, SaveWritesTheCompactFileAndRaisesBothEvents) {
  TestEngine te = StoreEngine();
  ASSERT_TRUE(KVS::Configured());
  EXPECT_EQ(KVS::FilePath(), te.DataDir() + "/kvs.dat");
  EXPECT_FALSE(Files::Exists(KVS::FilePath()));
  int staticSaves = 0;
  // onSave is static and the callback refers to a local, so the callback is kept in a variable and
  // taken off again before the test ends.
  auto cb = platform::Callback::Lambda([&] { ++staticSaves; });
  KVS::onSave += cb;
  KVS::SetFloat("a", 0.5f);
  EXPECT_FALSE(Files::Exists(KVS::FilePath()));  // sets stay in memory
  KVS::Save();
  KVS::onSave -= cb;
  // The whole text is compared: no white space, the tables in the order floats, ints, strs, and an
  // empty table still written as [].
  EXPECT_EQ(ReadFile(KVS::FilePath()), R"({"floats":[{"key":"a","val":0.5}],"ints":[],"strs":[]})");
  EXPECT_EQ(staticSaves, 1);

  KVS::SetInt("n", -7);
  // In the file only the quote gains a backslash; the two bytes of the accented letter are written
  // as they are.
  KVS::SetString("s", "quote \" and \xc3\xa9");
  KVS::Save();
  EXPECT_EQ(ReadFile(KVS::FilePath()),
            "{\"floats\":[{\"key\":\"a\",\"val\":0.5}],\"ints\":[{\"key\":\"n\",\"val\":-7}],"
            "\"strs\":[{\"key\":\"s\",\"val\":\"quote \\\" and \xc3\xa9\"}]}");
}

// The bytes are the store as it was when the save was asked for; the events
// come with the result, and DeleteAll is not undone by a save on its way.
TEST(KVS, ABackgroundSaveWritesTheStoreAsAskedAndRaisesTheEventsWhenItArrives) {
  TestEngine te = StoreEngine();
  int staticSaves = 0;
  auto cb = platform::Callback::Lambda([&] { ++staticSaves; });
  KVS::onSave += cb;
  KVS::SetInt("n", 1);
  std::vector<bool> heard;
  KVS::SaveInBackground([&](bool saved, const std::string& why) {
    heard.push_back(saved);
    EXPECT_EQ(why, "");
  });
  // Changed after the request but before its result: the file must still say 1, so the save cannot
  // read the live tables later.
  KVS::SetInt("n", 2);
  // Wait lets the write finish without delivering its result. That is why the file can be read
  // here while the event count stays 0 until the next frame.
  platform::SaveQueue::Wait();
  EXPECT_EQ(ReadFile(KVS::FilePath()), R"({"floats":[],"ints":[{"key":"n","val":1}],"strs":[]})");
  EXPECT_EQ(staticSaves, 0);
  te.Frame();
  EXPECT_EQ(staticSaves, 1);
  EXPECT_EQ(heard, std::vector<bool>{true});

  // The save is held back until after DeleteAll has been asked for.
  std::atomic<bool> open{false};
  // This job holds up the queue until `open` is set, so the save submitted after it is still
  // pending when DeleteAll is called. The flag is set from another thread because DeleteAll may
  // itself wait for the queue; setting it below that call could then hang the test.
  platform::SaveQueue::Submit([&] {
    while (!open) std::this_thread::yield();
    return platform::SaveQueue::Outcome{};
  });
  KVS::SaveInBackground();
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    open = true;
  });
  KVS::DeleteAll();
  opener.join();
  // Flushing before the checks gives a save that outlived DeleteAll the chance to put the file
  // back, which would then be seen.
  platform::SaveQueue::Flush();
  EXPECT_FALSE(Files::Exists(KVS::FilePath()));
  EXPECT_FALSE(Files::Exists(KVS::FilePath() + StoreFile::PREVIOUS_SUFFIX));
  KVS::onSave -= cb;
}

TEST(KVS, EveryFloatReadsBackAsTheSameSinglePrecisionValue) {
  TempDir dir;
  const float values[] = {0.1f, 1.0f / 3, -0.0f, 16777216.0f, 3.4028235e38f, 1e-45f, 1.17549435e-38f,
                          0.3f, 1e10f, -2.5e-7f, std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  {
    TestEngine te = StoreEngine(dir.Path());
    for (size_t i = 0; i < std::size(values); ++i) KVS::SetFloat(Key(i), values[i]);
    // NaN is kept out of the array because its bits need not survive as text; being NaN again is
    // enough.
    KVS::SetFloat("nan", std::nanf(""));
    KVS::Save();
    // The number must be the short form of the float. Widened to double first, 0.1f would come out
    // as 0.10000000149011612.
    EXPECT_NE(ReadFile(KVS::FilePath()).find("{\"key\":\"f0\",\"val\":0.1}"), std::string::npos);
  }
  TestEngine te = StoreEngine(dir.Path());
  for (size_t i = 0; i < std::size(values); ++i) {
    // The fallback 42 is not among the samples, so a lost key fails the comparison.
    float back = KVS::GetFloat(Key(i), 42);
    // The bytes are compared because == would accept 0.0 for -0.0.
    EXPECT_EQ(std::memcmp(&back, &values[i], sizeof back), 0) << i << ": " << values[i] << " read " << back;
  }
  EXPECT_TRUE(std::isnan(KVS::GetFloat("nan", 0)));
  EXPECT_EQ(te.Problems(), 0) << te.Dump();
}

TEST(KVS, TablesAreIndependentAndDeleteTakesTheFirstTableHoldingTheKey) {
  TestEngine te = StoreEngine();
  KVS::SetFloat("x", 1);
  KVS::SetInt("x", 2);
  // One call removes one entry. Floats are searched before ints, so the float x goes, the int x
  // keeps its 2, and HasKey still answers true because one table holds the key.
  KVS::DeleteKey("x");
  EXPECT_EQ(KVS::GetFloat("x", -1), -1);
  EXPECT_EQ(KVS::GetInt("x", -1), 2);
  EXPECT_TRUE(KVS::HasKey("x"));
  EXPECT_EQ(KVS::GetString("x", "none"), "none");
  KVS::DeleteKey("missing");
  EXPECT_FALSE(KVS::HasKey("missing"));
}

TEST(KVS, DeleteMovesLaterEntriesUpAndKeepsTheMapInStep) {
  TestEngine te = StoreEngine();
  // Each value is the character code of its key, for example 99 for c, so a read that lands on the
  // next slot returns that neighbour's code.
  for (const char* k : {"a", "b", "c", "d"}) KVS::SetFloat(k, static_cast<float>(k[0]));
  KVS::SetFloat("a", 100);  // overwriting keeps the position
  // The slots were a 0, b 1, c 2, d 3. Without b, c moves to 1 and d to 2, and e is then appended
  // at 3. A map still holding the old positions would answer 100 for c and 101 for d.
  KVS::DeleteKey("b");
  KVS::SetFloat("e", 'e');
  EXPECT_EQ(FloatKeys(), (std::vector<std::string>{"a", "c", "d", "e"}));
  EXPECT_EQ(KVS::GetFloat("a", 0), 100);
  EXPECT_EQ(KVS::GetFloat("c", 0), 'c');
  EXPECT_EQ(KVS::GetFloat("d", 0), 'd');
  EXPECT_EQ(KVS::GetFloat("e", 0), 'e');
  KVS::SetFloat("d", 4);  // the remapped position is where the write lands
  EXPECT_EQ(KVS::RawData().floats[2].val, 4);
}

TEST(KVS, FileWithADuplicatedKeyUsesItsLastEntry) {
  TempDir dir;
  // The loader has to accept a byte order mark, white space, an unknown field, a missing ints
  // table and the fields of an entry in either order.
  Files::WriteAtomic(dir.File("kvs.dat"),
                     "\xEF\xBB\xBF{ \"strs\": [], \"extra\": 1,\n \"floats\": [ {\"val\": 1, \"key\": \"k\"}, "
                     "{\"key\": \"k\", \"val\": 2.5} ] }");
  TestEngine te = StoreEngine(dir.Path());
  EXPECT_EQ(KVS::GetFloat("k", 0), 2.5f);
  // The write goes to the entry the map points at, the last one. The earlier duplicate stays in
  // the table with its 1 and is saved again.
  KVS::SetFloat("k", 3);
  KVS::Save();
  EXPECT_EQ(ReadFile(dir.File("kvs.dat")),
            R"({"floats":[{"key":"k","val":1},{"key":"k","val":3}],"ints":[],"strs":[]})");
  EXPECT_EQ(te.Problems(), 0) << te.Dump();
}

TEST(KVS, UnreadableFileIsNukedWithOneLoggedError) {
  // In turn: text cut off, an empty file, an array at the top, a fraction among the ints,
  // 4294967296 (2 to the 32nd, too large for 32 bits) and a number used as a key. There is no
  // previous copy to turn to and no entry that can be kept, so each file is given up as a whole.
  const char* corrupt[] = {"{\"floats\":[{\"key\":\"a\",\"val\":", "", "[1,2]",
                           "{\"ints\":[{\"key\":\"i\",\"val\":1.5}]}", "{\"ints\":[{\"key\":\"i\",\"val\":4294967296}]}",
                           "{\"floats\":[{\"key\":7,\"val\":1}]}"};
  for (const char* text : corrupt) {
    TempDir dir;
    Files::WriteAtomic(dir.File("kvs.dat"), text);
    TestEngine te = StoreEngine(dir.Path());
    EXPECT_EQ(te.log().Count(LogLevel::Error), 1) << text;
    EXPECT_EQ(te.log().CountContaining(LogLevel::Error, KVS::NUKING), 1) << te.Dump();
    EXPECT_FALSE(Files::Exists(dir.File("kvs.dat"))) << text;
    EXPECT_EQ(KVS::GetFloat("a", -1), -1);
    // After the loss the store has to work as an empty one: the next save writes this one value
    // and nothing left over from the bad text.
    KVS::SetInt("i", 3);
    KVS::Save();
    EXPECT_EQ(ReadFile(dir.File("kvs.dat")), R"({"floats":[],"ints":[{"key":"i","val":3}],"strs":[]})");
  }
}

// One bad byte loses nothing that a good copy still holds: the previous
// copy first, then the entries of the damaged file that still read.
TEST(KVS, ADamagedFileFallsBackToThePreviousCopyThenToWhatStillReads) {
  TempDir dir;
  {
    TestEngine te = StoreEngine(dir.Path());
    KVS::SetFloat("vol", 0.25f);
    KVS::Save();
    KVS::SetFloat("vol", 0.5f);
    KVS::SetString("name", "ace");
    KVS::Save();
  }
  std::string good = ReadFile(dir.File("kvs.dat"));
  std::string damaged = good;
  // The searched text is eight characters long, so offset 7 is its opening bracket. The floats
  // before it and the strs after it stay intact, which the later salvage step depends on.
  damaged[damaged.find("\"ints\":[") + 7] = 'x';  // one bad byte in the middle
  Files::WriteAtomic(dir.File("kvs.dat"), damaged);
  {
    TestEngine te = StoreEngine(dir.Path());
    EXPECT_EQ(te.log().CountContaining(LogLevel::Error, "using the previous copy kvs.dat.bak"), 1) << te.Dump();
    EXPECT_EQ(KVS::GetFloat("vol"), 0.5f);  // the save at quit kept the last state as the previous copy
    // The damaged bytes are kept unchanged beside the store, although loading went on with the
    // other copy.
    EXPECT_EQ(ReadFile(dir.File("kvs.dat.corrupt")), damaged);
  }
  // Both copies damaged: the entries that still read are kept.
  Files::WriteAtomic(dir.File("kvs.dat"), damaged);
  Files::WriteAtomic(dir.File("kvs.dat.bak"), "{\"floats\":[{\"key\"");
  {
    TestEngine te = StoreEngine(dir.Path());
    // The two values are vol and name, one from each side of the broken bracket.
    EXPECT_EQ(te.log().CountContaining(LogLevel::Error, "kept the 2 values that still read"), 1) << te.Dump();
    EXPECT_EQ(KVS::GetFloat("vol"), 0.5f);
    EXPECT_EQ(KVS::GetString("name"), "ace");
  }
  // A file over the size limit is refused unread, like a damaged one.
  Files::WriteAtomic(dir.File("kvs.dat.bak"), good);
  // Leading spaces are legal in JSON and the text after them is good, so the size is the only
  // ground for refusing this file. The values then come from the previous copy.
  Files::WriteAtomic(dir.File("kvs.dat"), std::string(StoreFile::MAX_BYTES + 1, ' ') + good);
  TestEngine te = StoreEngine(dir.Path());
  EXPECT_EQ(te.log().CountContaining(LogLevel::Error, "larger than"), 1) << te.Dump();
  EXPECT_EQ(KVS::GetString("name"), "ace");
}

TEST(KVS, DeleteAllRemovesTheFileAtOnce) {
  TestEngine te = StoreEngine();
  KVS::SetString("s", "v");
  KVS::Save();
  KVS::Save();  // a previous copy now exists too
  KVS::DeleteAll();
  EXPECT_FALSE(Files::Exists(KVS::FilePath()));
  EXPECT_FALSE(Files::Exists(KVS::FilePath() + StoreFile::PREVIOUS_SUFFIX));
  EXPECT_FALSE(KVS::HasKey("s"));
  // Looking again after two frames catches a write that was merely postponed.
  te.Frames(2);
  EXPECT_FALSE(Files::Exists(KVS::FilePath()));
  // DeleteAll does not switch saving off: a later Save creates the file again, even with empty
  // tables.
  KVS::Save();
  EXPECT_TRUE(Files::Exists(KVS::FilePath()));
}

TEST(KVS, RawDataChangesReachTheMapsOnlyWhenWrittenBack) {
  TestEngine te = StoreEngine();
  // RawData hands out the tables themselves, so this adds an entry behind the back of the key map
  // and lookups miss it. Passing a Data back in rebuilds the map, which is why GetInt finds 5
  // afterwards.
  KVS::RawData().ints.push_back({"direct", 5});
  EXPECT_EQ(KVS::GetInt("direct", 0), 0);
  KVS::Data copy = KVS::RawData();
  KVS::RawData(copy);
  EXPECT_EQ(KVS::GetInt("direct", 0), 5);
}

TEST(KVS, ValuesPersistThroughSaveAndThroughQuit) {
  TempDir dir;
  {
    TestEngine te = StoreEngine(dir.Path());
    KVS::SetFloat("saved", 1);
    KVS::Save();
    // Set after the last explicit Save, so only the save at quit can have written it.
    KVS::SetFloat("at-quit", 2);
  }
  TestEngine te = StoreEngine(dir.Path());
  EXPECT_EQ(KVS::GetFloat("saved", 0), 1);
  EXPECT_EQ(KVS::GetFloat("at-quit", 0), 2);  // quitting saves
}

TEST(KVS, DisablingTheRegisteredStoreSavesAndReenablingKeepsMemory) {
  TestEngine te = StoreEngine();
  platform::Object* o = te.engine().FindObject("KVS");
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->Persistent());
  EXPECT_EQ(o->GetHideFlags(), platform::HIDE_AND_DONT_SAVE);
  KVS::SetInt("n", 1);
  // Deactivating the object takes the store out of service and saves it, so Configured turns false
  // and the file appears without a call to Save.
  o->SetActive(false);
  EXPECT_FALSE(KVS::Configured());
  EXPECT_EQ(ReadFile(te.DataDir() + "/kvs.dat"), R"({"floats":[],"ints":[{"key":"n","val":1}],"strs":[]})");
  // With the file gone, the 1 read after reactivation can only come from memory.
  Files::Delete(te.DataDir() + "/kvs.dat");
  o->SetActive(true);
  EXPECT_EQ(KVS::GetInt("n", 0), 1);  // rebuilt from memory, not read again
}

TEST(KVS, PlacedDuplicateWarnsAndNeverWritesTheFile) {
  TestEngine te = StoreEngine();
  KVS::SetInt("n", 1);
  KVS::Save();
  platform::SceneManager::LoadScene("Duplicates");
  te.Frames(2);
  EXPECT_EQ(te.log().Count(LogLevel::Warning, "KVS duplicated, self-destructing"), 1);
  EXPECT_EQ(te.engine().FindObject("Placed KVS"), nullptr);
  EXPECT_EQ(KVS::GetInt("n", 0), 1);
  // Disabling the real store saves it, so a duplicate that did the same while being removed could
  // replace this file with its own tables.
  EXPECT_EQ(ReadFile(KVS::FilePath()), R"({"floats":[],"ints":[{"key":"n","val":1}],"strs":[]})");
}

TEST(KVS, InitTwiceCreatesNothingMore) {
  TestEngine te = StoreEngine();
  // Counting handlers as well as objects catches a second quit handler, which a search for the
  // object would miss.
  size_t handlers = te.engine().Quitting().Count();
  size_t objects = te.engine().ObjectCount();
  KVS::Init();
  EXPECT_EQ(te.engine().Quitting().Count(), handlers);
  EXPECT_EQ(te.engine().ObjectCount(), objects);
}

TEST(KVS, WithoutAConfigurationEveryOperationRaises) {
  TestEngine te({.content = "vantrel-noconfig"});
  EXPECT_FALSE(KVS::Configured());
  EXPECT_EQ(te.engine().FindObject("KVS"), nullptr);
  // Caught by hand rather than with EXPECT_THROW because the message is checked too.
  try {
    KVS::GetFloat("a", 0);
    FAIL() << "expected an invalid-operation error";
  } catch (const vantrel::InvalidOperationError& e) {
    EXPECT_STREQ(e.what(), "Cannot use KVS without setting up VantrelConfig.kvs");
  }
  EXPECT_THROW(KVS::SetInt("a", 1), vantrel::InvalidOperationError);
  EXPECT_THROW(KVS::Save(), vantrel::InvalidOperationError);
  EXPECT_THROW(KVS::RawData(), vantrel::InvalidOperationError);
  EXPECT_EQ(te.Problems(), 0);
}

TEST(KVS, HeadlessRunWithACorruptFileLogsOnceAndLeavesNoCorruptFile) {
  TempDir dir;
  std::string file = dir.File("kvs.dat");
  Files::WriteAtomic(file, "{\"floats\":[{\"key\":");
  std::string errFile = dir.File("stderr.txt");
  // The program runs as a separate process with its error output sent to a file, so the whole log
  // from start to quit can be searched. The paths are quoted in case they contain spaces.
  std::string cmd = std::string("\"") + ZARNOCK_BINARY + "\" --headless --seconds 1 --data-dir \"" + dir.Path() +
                    "\" > /dev/null 2> \"" + errFile + "\"";
  int status = std::system(cmd.c_str());
  EXPECT_EQ(status, 0);
  std::string err = ReadFile(errFile);
  const std::string message = "Failed to convert saved data from JSON, nuking! Exception:\n";
  size_t first = err.find(message);
  EXPECT_NE(first, std::string::npos) << err;
  // Starting one past the first hit makes this find a second copy of the message, not the same one
  // again.
  EXPECT_EQ(err.find(message, first + 1), std::string::npos) << err;
  // The run may or may not leave a file. If it does, the text must parse, so it cannot be the
  // cut-off one written above.
  if (Files::Exists(file)) {
    EXPECT_NO_THROW(KVS::FromJson(ReadFile(file)));
  }
}
