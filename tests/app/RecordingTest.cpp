// Recordings: the file format both ways, what the recorder captures from a
// running engine, and the content version they are checked against.

#include "Recording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ContentVersion.h"
#include "RunRecorder.h"
#include "TestEngine.h"
#include "Arena.h"
#include "platform/core/Files.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/render/Screen.h"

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

// A recording with each optional part filled in and several kinds of event, for the round trip.
// Event frames never decrease, since the reader refuses a file whose frames go back.
Recording Sample() {
  Recording r;
  r.content = "00ff00ff00ff00ff";
  // The largest 64-bit value: a reader going through a double would round it, and one using a
  // signed integer could not hold it.
  r.seed = 18446744073709551615ull;
  r.scene = "Gameplay";
  r.width = 1280;
  r.height = 720;
  r.touch = true;
  r.prefs = {{"highScore", 120}};
  // Each entry holds from its frame until the next one: frames 1 to 4 take 1/60, frame 5 takes
  // 0.006944, frames 6 to 9 take 1/3.
  r.dts = {{1, 1.0 / 60}, {5, 0.006944}, {6, 1.0 / 3}};
  // The height drops from 720 to 600 at frame 4, so the move at y 700.1 in frame 2 and the touch
  // at y 599.9 in frame 4 have to be flipped with different heights.
  r.sizes = {{4, 800, 600}};
  r.events = {
      {2, 0.0333, KeyEvent(Key::Up, true)},
      {2, 0.0333, {.type = InputEvent::Type::Move, .pos = {10.25f, 700.1f}}},
      {3, 0.05, {.type = InputEvent::Type::Button, .index = 0, .down = true}},
      {4, 0.0667, Touch(3, PointerPhase::Down, 0.1f, 599.9f)},
      {4, 0.0667, {.type = InputEvent::Type::Wheel, .wheel = -0.1f}},
      {7, 1.2, {.type = InputEvent::Type::ReleaseAll}},
  };
  r.frames = 9;
  r.lastGame = 2;
  r.summary = nlohmann::ordered_json::parse(R"({"scene":"Gameplay","frames":9,"seconds":0.15,"score":0})");
  return r;
}

// Compares floats exactly, with no tolerance. Members that an event's type does not use are
// compared too, so the reader has to leave them at their defaults.
bool SameInput(const InputEvent& a, const InputEvent& b) {
  return a.type == b.type && a.key == b.key && a.index == b.index && a.down == b.down && a.phase == b.phase &&
         a.pos.x == b.pos.x && a.pos.y == b.pos.y && a.wheel == b.wheel;
}

// A header with neither scene, touch nor prefs; the last check of the refusal test shows that it
// reads without them.
const char* HEADER = R"({"recording":"zarnock","version":1,"content":"abc","seed":1,"size":[320,180]})";

}  // namespace

TEST(Recording, ReadsBackExactlyWhatItWrote) {
  const Recording r = Sample();
  const std::string text = zarnock::FormatRecording(r);
  Recording back;
  std::string error;
  ASSERT_TRUE(ParseRecording(text, "r.jsonl", back, error)) << error << "\n" << text;
  EXPECT_EQ(back.content, r.content);
  EXPECT_EQ(back.seed, r.seed);
  EXPECT_EQ(back.scene, r.scene);
  EXPECT_EQ(back.width, 1280);
  EXPECT_TRUE(back.touch);
  EXPECT_EQ(back.prefs, r.prefs);
  EXPECT_EQ(back.frames, 9u);
  EXPECT_EQ(back.lastGame, 2u);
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
  EXPECT_EQ(r.DtOfFrame(4), 1.0 / 60);
  EXPECT_EQ(r.DtOfFrame(9), 1.0 / 3);
  // Formatting the parsed copy again also covers what is not compared member by member above, such
  // as the event times.
  EXPECT_EQ(zarnock::FormatRecording(back), text);
  // Pointer rows read like the input script: pixels from the top-left of the
  // frame's screen (600 high from frame 4 on).
  EXPECT_NE(text.find(R"({"f":4,"t":0.0667,"pointer":3,"x":)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("phase":"down"})"), std::string::npos);
}

// The expected string is only a part of the message. Cases that begin with "r:" and a number pin
// the line as well; the others pin just the member or rule at fault.
TEST(Recording, BadOrCutShortFilesAreRefusedWithTheLine) {
  // Header, frame time and end line together make a valid file, so a case built from them fails
  // for the one thing it changes.
  const std::string header = HEADER;
  // The end line sets the last valid frame: with 10, an event at frame 12 is refused, as is a
  // lastGame of 11.
  const std::string end = R"({"end":10})";
  // One frame time at frame 1 serves all later frames. Several cases below stop without an end
  // line, so they also show that a bad line is reported ahead of the file being cut short.
  const std::string dt = R"({"f":1,"dt":0.02})";
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"", "r:0: empty recording"},
      {"not json\n", "r:1: expected one JSON object"},
      {R"({"recording":"other","version":1})", "r:1: not a zarnock recording"},
      {R"({"recording":"zarnock","version":2,"content":"a","seed":1,"size":[320,180]})", "newer zarnock"},
      {R"({"recording":"zarnock","version":1,"content":"","seed":1,"size":[320,180]})", "\"content\""},
      {R"({"recording":"zarnock","version":1,"content":"a","seed":-1,"size":[320,180]})", "\"seed\""},
      {R"({"recording":"zarnock","version":1,"content":"a","seed":1,"size":[320,1e9]})", "\"size\""},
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
      {header + "\n" + dt + "\n" + R"({"end":10,"lastGame":11})", "\"lastGame\""},
      {header + "\n" + dt + "\n" + R"({"f":12,"wheel":1})" + "\n" + end, "\"end\""},
      {header + "\n" + dt + "\n" + end + "\n" + dt, "r:4: nothing may follow the end line"},
  };
  for (const auto& c : cases) {
    Recording r;
    std::string error;
    EXPECT_FALSE(ParseRecording(c.text, "r", r, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << "got \"" << error << "\" for\n" << c.text;
  }
  // The smallest file that reads: a header, one frame time, the end.
  Recording r;
  std::string error;
  // Windows line ends and blank lines, in the middle or at the end, are accepted. Without a
  // summary in the file, the member stays null.
  EXPECT_TRUE(ParseRecording(header + "\r\n\n" + dt + "\n" + end + "\n\n", "r", r, error)) << error;
  EXPECT_EQ(r.frames, 10u);
  EXPECT_TRUE(r.summary.is_null());
}

TEST(Recording, TheRecorderCapturesFramesInputSizesAndGames) {
  TempDir dir;
  TestEngine t({.content = "gameplay"});
  Recording header;
  header.content = "c";
  // The header starts with the current screen size, so the later SetSize is the one size entry
  // expected.
  header.width = platform::Screen::Width();
  header.height = platform::Screen::Height();
  zarnock::RunRecorder recorder(header);
  t.Frames(2);
  EXPECT_FALSE(recorder.TakeGameEnded());
  platform::Object* session = testing_support::StartGameSession();
  platform::Object* ship = platform::Object::Instantiate(*platform::Resources::Require<platform::Template>("Bodies/Ship"));
  t.Frame();
  // The frame the session first ran in, expected back as lastGame. Input queued after it belongs
  // to the next frame, gameFrame + 1.
  const uint64_t gameFrame = platform::Time::FrameCount();
  t.Key(Key::Up, true);
  t.Pointer(0, PointerPhase::Down, {100, 50});
  for (float x : {110.0f, 120.0f, 130.0f}) t.Pointer(0, PointerPhase::Move, {x, 50});  // one move is kept
  t.Frame();
  // The resize and the key release both take effect in the following frame, gameFrame + 2.
  platform::Screen::SetSize(640, 480);
  t.Key(Key::Up, false);
  t.Frame();
  EXPECT_FALSE(recorder.TakeGameEnded());
  ship->GetComponent<zarnock::Sticky>()->onDestroyed.Fire();
  // Stops 0.1 s short of the delay; the next 0.2 s ends 0.1 s past it, so the check holds whatever
  // the delay's value.
  t.Seconds(zarnock::RunRecorder::GAME_OVER_SAVE_DELAY - 0.1);
  EXPECT_FALSE(recorder.TakeGameEnded()) << "the card is still coming up";
  t.Seconds(0.2);
  EXPECT_TRUE(recorder.TakeGameEnded()) << "game over";
  t.Seconds(1);
  EXPECT_FALSE(recorder.TakeGameEnded()) << "told once";
  // Destroying the session is reported as an end of its own, even though the game over before it
  // was already taken.
  platform::Object::Destroy(session);
  t.Frame();
  t.Frame();
  EXPECT_TRUE(recorder.TakeGameEnded()) << "the session went with its game";
  EXPECT_FALSE(recorder.TakeGameEnded()) << "told once";

  ASSERT_TRUE(recorder.Save(dir.File("r.jsonl")));
  std::string text, error;
  ASSERT_TRUE(platform::Files::ReadText(dir.File("r.jsonl"), text));
  Recording r;
  ASSERT_TRUE(ParseRecording(text, "r.jsonl", r, error)) << error;
  // The frames before the session and after its end count too, not just those of the game.
  EXPECT_EQ(r.frames, platform::Time::FrameCount());
  EXPECT_EQ(r.lastGame, gameFrame);
  ASSERT_EQ(r.dts.size(), 1u) << "one fixed frame time";
  EXPECT_EQ(r.dts[0].dt, 1.0 / 60);
  ASSERT_EQ(r.sizes.size(), 1u);
  EXPECT_EQ(r.sizes[0].frame, gameFrame + 2);
  EXPECT_EQ(r.sizes[0].width, 640);
  // Key down, touch down, one merged move and key up. The resize is kept among the sizes, not as
  // an event.
  ASSERT_EQ(r.events.size(), 4u);
  EXPECT_EQ(r.events[0].frame, gameFrame + 1);
  EXPECT_TRUE(SameInput(r.events[1].input, Touch(0, PointerPhase::Down, 100, 50)));
  // Of the moves to 110, 120 and 130 within one frame, the last is the one kept.
  EXPECT_TRUE(SameInput(r.events[2].input, Touch(0, PointerPhase::Move, 130, 50)));
  EXPECT_EQ(r.events[3].frame, gameFrame + 2);
  EXPECT_FALSE(r.events[3].input.down);
  EXPECT_TRUE(r.summary.is_object());
}

TEST(Recording, TheContentVersionFollowsEveryFileOfTheContent) {
  TempDir dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir.Path() + "/Scenes");
  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // version is computed.
  std::ofstream(dir.File("Scenes/Menu.json")) << "{}";
  std::ofstream(dir.File("GameConfig.json")) << "{\"a\":1}";
  const std::string v = zarnock::ContentVersion(dir.Path());
  EXPECT_EQ(v.size(), 16u);
  EXPECT_EQ(zarnock::ContentVersion(dir.Path()), v);
  std::ofstream(dir.File(".editor-swap")) << "x";
  EXPECT_EQ(zarnock::ContentVersion(dir.Path()), v) << "hidden files are no content";

  // The new text has the same length as the old, so a version built from names and sizes alone
  // would not notice it.
  std::ofstream(dir.File("GameConfig.json")) << "{\"a\":2}";
  const std::string changed = zarnock::ContentVersion(dir.Path());
  EXPECT_NE(changed, v);
  // The file's bytes stay the same here, so only its path can change the version. It is compared
  // with the version after the edit, not with the first one.
  fs::rename(dir.File("Scenes/Menu.json"), dir.File("Scenes/Menu2.json"));
  EXPECT_NE(zarnock::ContentVersion(dir.Path()), changed) << "a renamed file counts";
  // A directory that does not exist gives an empty string rather than a version of no files.
  EXPECT_EQ(zarnock::ContentVersion(dir.File("missing")), "");
}
