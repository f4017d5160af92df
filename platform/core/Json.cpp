#include "platform/core/Json.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <type_traits>

namespace platform {

namespace {

// Builds the document like the library's own reader, but turns every error
// it meets (bad syntax, a number too large for a double) into a ContentError
// that names the line and column.
class ContentReader : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  ContentReader(Json& root, const std::string& text, const std::string& file)
      : json_sax_dom_parser(root, true), _text(text), _file(file) {}

  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
    // A syntax error points at the character that broke it; a number too
    // large is reported once read, so point back at where it starts.
    size_t byte = position > 0 ? position - 1 : 0;
    if constexpr (std::is_same_v<Exception, nlohmann::detail::out_of_range>)
      byte = position >= token.size() ? position - token.size() : 0;
    int line = 1, col = 1;
    for (size_t i = 0; i < byte && i < _text.size(); ++i) {
      if (_text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    // Drop the library's "[json.exception...]" prefix and its own place.
    std::string what = e.what();
    for (const char* start : {"syntax error", "number overflow"}) {
      auto pos = what.find(start);
      if (pos != std::string::npos) {
        what = what.substr(pos);
        break;
      }
    }
    throw ContentError(_file, "line " + std::to_string(line) + ", column " + std::to_string(col),
                       "malformed JSON (" + what + ")");
  }

 private:
  const std::string& _text;
  const std::string& _file;
};

}  // namespace

Json ParseJson(const std::string& text, const std::string& file) {
  // The library's reader takes a NUL byte for the end of the text and would
  // drop what follows it unseen.
  if (size_t nul = text.find('\0'); nul != std::string::npos) {
    size_t lineStart = text.rfind('\n', nul);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(nul), '\n'));
    throw ContentError(file, "line " + std::to_string(line) + ", column " + std::to_string(nul - lineStart + 1),
                       "malformed JSON (a NUL byte)");
  }
  Json root;
  ContentReader reader(root, text, file);
  Json::sax_parse(text, &reader);
  return root;
}

Json ReadJsonFile(const std::string& path, const std::string& displayName) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(displayName, "", "file not found");
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseJson(ss.str(), displayName);
}

}  // namespace platform
