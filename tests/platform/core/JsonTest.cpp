// Designer data's JSON reader: every error names the file and the place.

#include "platform/core/Json.h"

#include <gtest/gtest.h>

using platform::ContentError;
using platform::ParseJson;

TEST(Json, ErrorsNameTheFileLineAndColumn) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"{\"a\": 1,\n \"b\": 1e999}", "line 2, column 7", "number overflow parsing '1e999'"},
      {"{\"a\": -1e400}", "line 1, column 7", "number overflow"},
      {"{\"a\": [1, 2}", "line 1, column 12", "syntax error"},
      {"", "line 1, column 1", "syntax error"},
      {"{} {}", "line 1, column 4", "syntax error"},
  };
  for (auto [text, place, what] : cases) {
    try {
      ParseJson(text, "Content/X.json");
      ADD_FAILURE() << text;
    } catch (const ContentError& e) {
      EXPECT_EQ(e.File(), "Content/X.json");
      EXPECT_EQ(e.Place(), place) << text;
      EXPECT_NE(std::string(e.what()).find(what), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(ParseJson("{\"a\": [1, 2.5, \"x\"]}", "f")["a"][1], 2.5);
  // A NUL byte would end the text for the library's reader, hiding the rest.
  try {
    ParseJson(std::string("{\"a\": 1}\n  ") + '\0' + "{", "Content/X.json");
    ADD_FAILURE();
  } catch (const ContentError& e) {
    EXPECT_EQ(e.Place(), "line 2, column 3");
    EXPECT_NE(std::string(e.what()).find("a NUL byte"), std::string::npos);
  }
}
