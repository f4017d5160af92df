// Game recordings: the file format both ways, and the content version they
// are checked against. What the recorder captures from running games, and
// what replays make of it, is GameTest.cpp's.

#include "Recording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ContentVersion.h"
#include "TestEngine.h"

using platform::InputEvent;
using platform::Key;
using platform::PointerPhase;
using testing_support::TempDir;
using testing_support::TestEngine;
using zarnock::ParseRecording;
using zarnock::Recording;

namespace {

InputEvent KeyEvent(Key key, bool down) { return {.type = InputEvent::Type::Key, .key = key, .down = down}; }
InputEvent Touch(int id, PointerPhase phase, float x, float y) {
  return {.type = InputEvent::Type::Touch, .index = id, .phase = phase, .pos = {x, y}};
}

// The values are picked to show up loss on the way through text: a seed near the top of its range,
// floats with no exact binary form, two events in the same frame, and one event for each kind of
// input the tests build. Events stand in frame order, which the reader insists on.
Recording Sample() {
  Recording r;
  r.simulation = 7;
  r.content = "00ff00ff00ff00ff";
  // The largest 64-bit value. A reader that took it through a double, exact only up to 2^53, would
  // bring back another seed.
  r.seed = 18446744073709551615ull;
  r.width = 1280;
  r.height = 720;
  r.touch = true;
  r.prefs = {{"highScore", 120}};
  r.held = {KeyEvent(Key::Left, true), Touch(1, PointerPhase::Down, 5, 700)};
  // An entry names the first frame it holds for and lasts until the next one: frames 1 to 4 take
  // 1/60, frame 5 takes 0.006944, and frames 6 to 9 take 1/3.
  r.dts = {{1, 1.0 / 60}, {5, 0.006944}, {6, 1.0 / 3}};
  // The screen shrinks in frame 4, so the touch in that frame lies within 600 pixels of height,
  // while the move in frame 2, at 700.1, fits only the first 720.
  r.sizes = {{4, 800, 600}};
  r.events = {
      {2, 0.0333, KeyEvent(Key::Up, true)},
      {2, 0.0333, {.type = InputEvent::Type::Move, .pos = {10.25f, 700.1f}}},
      {3, 0.05, {.type = InputEvent::Type::Button, .index = 0, .down = true}},
      {4, 0.0667, Touch(3, PointerPhase::Down, 0.1f, 599.9f)},
      {4, 0.0667, {.type = InputEvent::Type::Wheel, .wheel = -0.1f}},
      {7, 1.2, {.type = InputEvent::Type::ReleaseAll}},
  };
  // Must not lie before the last event, here frame 7; the reader refuses an end line that does.
  r.frames = 9;
  r.summary = nlohmann::ordered_json::parse(R"({"score":3,"multiplier":2,"shipDestroyed":false,"timeSurvived":0.15})");
  return r;
}

// Compares floats with == and no tolerance, as a replay needs the very same input. Members the
// event's type does not use are compared too, so they must come back with their defaults.
bool SameInput(const InputEvent& a, const InputEvent& b) {
  return a.type == b.type && a.key == b.key && a.index == b.index && a.down == b.down && a.phase == b.phase &&
         a.pos.x == b.pos.x && a.pos.y == b.pos.y && a.wheel == b.wheel;
}

// Leaves out touch, prefs and held, which a header may do. It has no line break of its own; the
// cases add one.
const char* HEADER = R"({"recording":"zarnock-game","version":2,"simulation":1,"content":"abc","seed":1,"size":[320,180]})";

}  // namespace

TEST(Recording, ReadsBackExactlyWhatItWrote) {
  const Recording r = Sample();
  const std::string text = zarnock::FormatRecording(r);
  Recording back;
  std::string error;
  ASSERT_TRUE(ParseRecording(text, "r.jsonl", back, error)) << error << "\n" << text;
  EXPECT_EQ(back.simulation, 7);
  EXPECT_EQ(back.content, r.content);
  EXPECT_EQ(back.seed, r.seed);
  // An ASSERT, since the next lines index into the list.
  ASSERT_EQ(back.held.size(), 2u);
  EXPECT_TRUE(SameInput(back.held[0], r.held[0]));
  EXPECT_TRUE(SameInput(back.held[1], r.held[1]));
  EXPECT_EQ(back.width, 1280);
  EXPECT_TRUE(back.touch);
  EXPECT_EQ(back.prefs, r.prefs);
  EXPECT_EQ(back.frames, 9u);
  EXPECT_EQ(back.summary.dump(), r.summary.dump()) << "member order kept";
  ASSERT_EQ(back.sizes.size(), 1u);
  EXPECT_EQ(back.sizes[0].height, 600);
  ASSERT_EQ(back.events.size(), r.events.size());
  for (size_t i = 0; i < r.events.size(); ++i) {
    EXPECT_EQ(back.events[i].frame, r.events[i].frame) << i;
    EXPECT_TRUE(SameInput(back.events[i].input, r.events[i].input)) << "event " << i << " bit for bit";
  }
  // Frame times bit for bit, also the clamp value 1/3 and the fixed 1/60.
  for (uint64_t f = 1; f <= 9; ++f) EXPECT_EQ(back.DtOfFrame(f), r.DtOfFrame(f)) << f;
  // The loop above only compares two lookups with each other, and a lookup wrong in the same way
  // on both sides would pass it. These two pin the values: frame 4 still uses the entry of frame
  // 1, frame 9 that of frame 6.
  EXPECT_EQ(r.DtOfFrame(4), 1.0 / 60);
  EXPECT_EQ(r.DtOfFrame(9), 1.0 / 3);
  // Writing again what was read also covers what has no check of its own above, such as the height
  // and the events' times.
  EXPECT_EQ(zarnock::FormatRecording(back), text);
  // Pointer rows read like the input script: pixels from the top-left of the
  // frame's screen (600 high from frame 4 on).
  EXPECT_NE(text.find(R"({"f":4,"t":0.0667,"pointer":3,"x":)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("phase":"down"})"), std::string::npos);
}

TEST(Recording, BadOrCutShortFilesAreRefusedWithTheLine) {
  const std::string header = HEADER;
  const std::string end = R"({"end":10,"summary":{"score":0}})";
  const std::string dt = R"({"f":1,"dt":0.02})";
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"", "r:0: empty recording"},
      {"not json\n", "r:1: expected one JSON object"},
      {R"({"recording":"other","version":1})", "r:1: not a zarnock game recording"},
      {R"({"recording":"zarnock","version":1,"content":"a","seed":1,"size":[320,180]})", "format 1"},
      {R"({"recording":"zarnock-game","version":3,"simulation":1,"content":"a","seed":1,"size":[320,180]})", "format 3"},
      {R"({"recording":"zarnock-game","version":2,"content":"a","seed":1,"size":[320,180]})", "\"simulation\""},
      {R"({"recording":"zarnock-game","version":2,"simulation":1,"content":"","seed":1,"size":[320,180]})", "\"content\""},
      {R"({"recording":"zarnock-game","version":2,"simulation":1,"content":"a","seed":-1,"size":[320,180]})", "\"seed\""},
      {R"({"recording":"zarnock-game","version":2,"simulation":1,"content":"a","seed":1,"size":[320,1e9]})", "\"size\""},
      {R"({"recording":"zarnock-game","version":2,"simulation":1,"content":"a","seed":1,"size":[320,180],"held":[{"key":"Up","down":false}]})",
       "\"held\""},
      {R"({"recording":"zarnock-game","version":2,"simulation":1,"content":"a","seed":1,"size":[320,180],"held":[{"wheel":1}]})",
       "\"held\""},
      {header + "\n" + dt + "\n", "r:2: the recording is cut short"},
      {header + "\n" + end + "\n", "no frame time for frame 1"},
      {header + "\n" + dt + "\n" + R"({"f":3,"key":"Up","down":true})" + "\n" + R"({"f":2,"key":"Up","down":false})" +
           "\n" + end,
       "r:4: frames must come in order"},
      {header + "\n" + dt + "\n" + R"({"f":2,"key":"Jump","down":true})", "r:3: unknown key \"Jump\""},
      {header + "\n" + dt + "\n" + R"({"f":2,"pointer":0,"x":1,"y":2,"phase":"drag"})", "\"phase\""},
      {header + "\n" + dt + "\n" + R"({"f":2,"pointer":12,"x":1,"y":2,"phase":"down"})", "\"pointer\""},
      {header + "\n" + dt + "\n" + R"({"f":2,"pointer":-1,"x":1e300,"y":2})", "\"x\" and \"y\""},
      {header + "\n" + R"({"f":1,"dt":-0.5})", "\"dt\""},
      {header + "\n" + dt + "\n" + R"({"f":0,"button":0,"down":true})", "\"f\""},
      {header + "\n" + dt + "\n" + R"({"f":2,"jump":true})", "expected \"dt\""},
      {header + "\n" + dt + "\n" + R"({"end":10})", "\"summary\""},
      {header + "\n" + dt + "\n" + R"({"f":12,"wheel":1})" + "\n" + end, "\"end\""},
      {header + "\n" + dt + "\n" + end + "\n" + dt, "r:4: not a zarnock game recording"},
      {header + "\n" + dt + "\n" + end + "\n" + header + "\n" + dt + "\n" + end, "holds 2 games, not one"},
  };
  for (const auto& c : cases) {
    // A new recording for each case, so nothing a failed read left behind reaches the next.
    Recording r;
    std::string error;
    EXPECT_FALSE(ParseRecording(c.text, "r", r, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << "got \"" << error << "\" for\n" << c.text;
  }
  // The smallest file that reads: a header, one frame time, the end.
  Recording r;
  std::string error;
  // Also takes a Windows line ending and blank lines, between rows and after the end.
  EXPECT_TRUE(ParseRecording(header + "\r\n\n" + dt + "\n" + end + "\n\n", "r", r, error)) << error;
  // The count comes from the end line, not from the rows: the file has a single frame time, which
  // holds for all ten frames.
  EXPECT_EQ(r.frames, 10u);
  EXPECT_EQ(r.summary, nlohmann::ordered_json::parse(R"({"score":0})"));

  // A run's file: one game after the other, each read on its own.
  std::vector<Recording> games;
  const Recording sample = Sample();
  // The header can follow directly because FormatRecording ends its text with a line break.
  ASSERT_TRUE(zarnock::ParseRecordings(zarnock::FormatRecording(sample) + header + "\n" + dt + "\n" + end + "\n", "run", games, error))
      << error;
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0].seed, sample.seed);
  EXPECT_EQ(games[0].frames, 9u);
  EXPECT_EQ(games[1].frames, 10u);
  // The first game holds two inputs at its start; none of them may leak into the second.
  EXPECT_TRUE(games[1].held.empty());
}

TEST(Recording, TheContentVersionFollowsEveryFileOfTheContent) {
  TempDir dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir.Path() + "/Scenes");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // version is computed.
  std::ofstream(dir.File("Scenes/Menu.json")) << "{}";
  std::ofstream(dir.File("GameConfig.json")) << "{\"a\":1}";
  const std::string v = zarnock::ContentVersion(dir.Path());
  EXPECT_EQ(v.size(), 16u);
  EXPECT_EQ(zarnock::ContentVersion(dir.Path()), v);
  std::ofstream(dir.File(".editor-swap")) << "x";
  EXPECT_EQ(zarnock::ContentVersion(dir.Path()), v) << "hidden files are no content";

  // The new text is as long as the old one, so a version made from names and sizes alone would
  // miss the change.
  std::ofstream(dir.File("GameConfig.json")) << "{\"a\":2}";
  const std::string changed = zarnock::ContentVersion(dir.Path());
  EXPECT_NE(changed, v);
  // Only the name changes here, not a byte of content. The result is compared with the version
  // after the edit, as the edit alone already made it differ from the first.
  fs::rename(dir.File("Scenes/Menu.json"), dir.File("Scenes/Menu2.json"));
  EXPECT_NE(zarnock::ContentVersion(dir.Path()), changed) << "a renamed file counts";
  EXPECT_EQ(zarnock::ContentVersion(dir.File("missing")), "");
}
