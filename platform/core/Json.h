#pragma once
// JSON for designer data, and the error that bad content raises.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <vector>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

using Json = nlohmann::json;
/// JSON whose numbers with a fraction or an exponent are single-precision:
/// each such token is read straight to a float, so a float written in its
/// shortest form reads back identically.
using FloatJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

/// Bad content: names the file and the place in it.
class ContentError : public std::runtime_error {
 public:
  ContentError(const std::string& file, const std::string& place, const std::string& what)
      : std::runtime_error(Format(file, place, what)), _file(file), _place(place) {}
  const std::string& File() const { return _file; }
  const std::string& Place() const { return _place; }

 private:
  static std::string Format(const std::string& file, const std::string& place, const std::string& what) {
    return file + (place.empty() ? "" : ": " + place) + ": " + what;
  }
  std::string _file, _place;
};

/// One rule for every text the game reads (content, preferences, the
/// key-value store, recordings, input scripts): a NUL byte is damage, never
/// the end of the text. Returns where the first one is, "line L, column C",
/// or "" when there is none.
std::string NulByteAt(std::string_view text);

/// Reads the JSON of a data file (preferences, the key-value store,
/// recordings). One rule for every such file: a NUL byte is damage, and a
/// member nobody reads cannot make the file unreadable, whatever its value -
/// a number too large for the floating type reads as an infinity of its
/// sign (about 0 when too small), which a reader of that member refuses.
/// False, with the reason in `why`, when the text is not JSON.
bool ParseDataJson(std::string_view text, Json& out, std::string& why);
bool ParseDataJson(std::string_view text, FloatJson& out, std::string& why);
bool ParseDataJson(std::string_view text, nlohmann::ordered_json& out, std::string& why);

/// Parses JSON text; a syntax error becomes a ContentError naming the line
/// and column.
Json ParseJson(const std::string& text, const std::string& file);
/// Reads and parses a file; a missing file is a ContentError.
Json ReadJsonFile(const std::string& path, const std::string& displayName);

}  // namespace platform
