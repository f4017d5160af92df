#pragma once
// JSON for designer data, and the error that bad content raises.

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

using Json = nlohmann::json;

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

/// Parses JSON text; a syntax error becomes a ContentError naming the line
/// and column.
Json ParseJson(const std::string& text, const std::string& file);
/// Reads and parses a file; a missing file is a ContentError.
Json ReadJsonFile(const std::string& path, const std::string& displayName);

}  // namespace platform
