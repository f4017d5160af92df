#include "platform/core/Json.h"

#include <fstream>
#include <sstream>

namespace platform {

Json ParseJson(const std::string& text, const std::string& file) {
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    size_t byte = e.byte > 0 ? e.byte - 1 : 0;
    int line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
      if (text[i] == '\n') { ++line; col = 1; } else { ++col; }
    }
    std::string what = e.what();
    auto pos = what.find("syntax error");
    throw ContentError(file, "line " + std::to_string(line) + ", column " + std::to_string(col),
                       "malformed JSON (" + (pos == std::string::npos ? what : what.substr(pos)) + ")");
  }
}

Json ReadJsonFile(const std::string& path, const std::string& displayName) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(displayName, "", "file not found");
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseJson(ss.str(), displayName);
}

}  // namespace platform
