// Designer data's JSON reader: every error names the file and the place.

#include "platform/core/Json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using platform::ContentError;
using platform::ParseJson;

// Checks ParseJson from two sides: how its errors read, and whether it accepts and yields the same
// as the JSON library. For the second, Ours and Reference each reduce a text to its dump or to the
// word "error", so one string comparison covers values, number types and refusals. The wording of
// errors is left out of that comparison and tested only here.
TEST(Json, ErrorsNameTheFileLineAndColumn) {
  // Lines and columns count from 1. A number that overflows is placed at its first character, a
  // syntax error at the character that cannot follow: in the third text the } is the twelfth.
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
    // The NUL is added as a char to a std::string, since a literal passed as a C string would end
    // there.
    ParseJson(std::string("{\"a\": 1}\n  ") + '\0' + "{", "Content/X.json");
    ADD_FAILURE();
  } catch (const ContentError& e) {
    EXPECT_EQ(e.Place(), "line 2, column 3");
    EXPECT_NE(std::string(e.what()).find("a NUL byte"), std::string::npos);
  }
}

namespace {
// The library's own reading of a text, as the reference: the same values
// of the same types (its text form tells unsigned, signed and floating
// point apart) or the same error.
std::string Reference(const std::string& text) {
  try {
    return platform::Json::parse(text).dump();
  } catch (const std::exception&) {
    return "error";
  }
}
std::string Ours(const std::string& text) {
  try {
    return ParseJson(text, "f").dump();
  } catch (const ContentError&) {
    // Only ContentError counts as a refusal; another exception type escapes and fails the test.
    return "error";
  }
}
}  // namespace

TEST(Json, ReadsEveryTextAsTheLibraryDoes) {
  // Many cases sit on an edge: 18446744073709551615 is the largest unsigned 64-bit value and the
  // next one up no longer fits, while the byte escapes include overlong, surrogate and cut-off
  // UTF-8.
  const char* cases[] = {
      "0", "-0", "17", "-17", "18446744073709551615", "18446744073709551616", "-9223372036854775808",
      "-9223372036854775809", "1.5", "-0.0", "1e3", "1E-3", "2.5e+2", "0.1", "1e-400", "123456789012345678901234",
      "01", "1.", ".5", "+1", "1e", "-", "--1", "0x10",
      "\"plain\"", "\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"", "\"\\u00e9\\ud83d\\ude00\"", "\"caf\xc3\xa9\"", "\"bad \xc3\"", "\"\xe2\x82\xac \xf0\x9f\x98\x80 \xed\x9f\xbf\"", "\"\xed\xa0\x80\"",
      "\"\xc0\xaf\"", "\"\xf4\x90\x80\x80\"", "\"\xe0\x80\xaf\"", "\"\xff\"", "\"end \xe2\x82",
      "\"tab\there\"", "\"\\x\"", "\"open",
      "true", "false", "null", "tru", "nul", "[]", "{}", " [ 1 , 2 ] ", "[1,]", "[1 2]", "{\"a\":1,}", "{\"a\" 1}",
      "{\"a\": 1, \"a\": [2]}", "{\"b\": {\"c\": [true, null, \"x\"]}, \"a\": -1.25e-2}", "\xef\xbb\xbf{\"bom\": 1}",
      "[1] x", "\n\r\t{\"k\":\"v\"}\n", "{1: 2}", "[[[[[[[[[[]]]]]]]]]]",
  };
  for (const char* text : cases) EXPECT_EQ(Ours(text), Reference(text)) << text;
  std::string deep(1000, '[');
  deep += std::string(1000, ']');
  EXPECT_EQ(Ours(deep), Reference(deep));
}

TEST(Json, ReadsEveryContentFileAsTheLibraryDoes) {
  size_t files = 0;
  for (const char* dir : {ZARNOCK_CONTENT_DIR, ZARNOCK_FIXTURES_DIR})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      if (entry.path().extension() != ".json") continue;
      // Binary mode keeps the bytes as stored, with no line-end translation.
      std::ifstream in(entry.path(), std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (text.find('\0') != std::string::npos) continue;  // refused before either reader sees it
      EXPECT_EQ(Ours(text), Reference(text)) << entry.path();
      ++files;
    }
  // Without a minimum, a wrong or empty directory would compare nothing and pass.
  EXPECT_GT(files, 80u);
}
