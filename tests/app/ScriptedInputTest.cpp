// The --input script reader: every line it takes, and a clear error naming
// the line for every one it does not.

#include <gtest/gtest.h>

#include "ScriptedInput.h"

using zarnock::ParseInputScript;
using zarnock::ScriptedEvent;

// Feeds short scripts, one JSON object per line, straight to ParseInputScript and checks both
// outcomes. A good script must fill the event list in time order, while a bad line must make the
// call return false and leave an error that starts with the script's name and line number.
TEST(ScriptedInput, ReadsKeysAndPointersInTimeOrder) {
  std::vector<ScriptedEvent> events;
  std::string error;
  // The times arrive as 2, 1.5, 3 and must come out as 1.5, 2, 3. The blank line adds no event,
  // and the last line ends in \r\n.
  ASSERT_TRUE(ParseInputScript("{\"t\":2,\"pointer\":-1,\"x\":10,\"y\":20}\n"
                               "\n"
                               "{\"t\":1.5,\"key\":\"Up\",\"down\":true}\n"
                               "{\"t\":3,\"pointer\":9,\"x\":-5,\"y\":0.5,\"phase\":\"up\"}\r\n",
                               "s.jsonl", events, error))
      << error;
  // Stops the test on a wrong count, since the indexing below would otherwise read past the end.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_TRUE(events[0].isKey);
  EXPECT_EQ(events[0].key, platform::Key::Up);
  EXPECT_EQ(events[1].pointer, -1);
  EXPECT_EQ(events[1].phase, platform::PointerPhase::Move);  // the default phase
  EXPECT_EQ(events[2].phase, platform::PointerPhase::Up);
  EXPECT_EQ(events[2].x, -5.0f);
}

TEST(ScriptedInput, BadLinesNameTheLineAndWhatIsWrong) {
  // 18446744073709551615 is 2^64-1, which would wrap to the accepted pointer -1 if narrowed to a
  // signed integer. -1e39 fits a double but exceeds the float range of about 3.4e38.
  const std::pair<const char*, const char*> cases[] = {
      {"[1,2]", "expected one JSON object"},
      {"{\"t\":-1,\"key\":\"Up\",\"down\":true}", "\"t\" must be"},
      {"{\"t\":\"0\",\"key\":\"Up\",\"down\":true}", "\"t\" must be"},
      {"{\"t\":0,\"key\":5,\"down\":true}", "\"key\" must be a key name"},
      {"{\"t\":0,\"key\":\"Nope\",\"down\":true}", "unknown key \"Nope\""},
      {"{\"t\":0,\"key\":\"Up\",\"down\":1}", "\"down\" must be true or false"},
      {"{\"t\":0,\"pointer\":18446744073709551615,\"x\":0,\"y\":0}", "\"pointer\" must be"},
      {"{\"t\":0,\"pointer\":-2,\"x\":0,\"y\":0}", "\"pointer\" must be"},
      {"{\"t\":0,\"pointer\":1.5,\"x\":0,\"y\":0}", "\"pointer\" must be"},
      {"{\"t\":0,\"pointer\":0,\"x\":0}", "\"x\" and \"y\""},
      {"{\"t\":0,\"pointer\":0,\"x\":0,\"y\":-1e39}", "\"x\" and \"y\""},
      {"{\"t\":0,\"pointer\":0,\"x\":0,\"y\":0,\"phase\":null}", "\"phase\" must be"},
      {"{\"t\":0,\"pointer\":0,\"x\":0,\"y\":0,\"phase\":\"hold\"}", "\"phase\" must be"},
      {"{\"t\":0}", "expected \"key\", \"pointer\" or \"text\""},
      {"{\"t\":0,\"text\":\"\"}", "\"text\" must be the text typed"},
  };
  for (auto [line, message] : cases) {
    std::vector<ScriptedEvent> events;
    std::string error;
    EXPECT_FALSE(ParseInputScript(std::string("{\"t\":0,\"key\":\"Up\",\"down\":true}\n") + line, "s.jsonl", events, error))
        << line;
    // rfind from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(error.rfind("s.jsonl:2: ", 0), 0u) << line << " -> " << error;
    EXPECT_NE(error.find(message), std::string::npos) << line << " -> " << error;
  }
}
