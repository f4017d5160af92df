#include "platform/core/Json.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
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

// Reads well-formed content in one pass, building the same document as the
// library's reader: integers without a sign unsigned, with one signed, and
// floating point when written with a fraction or an exponent or too large
// for 64 bits; a repeated key keeps its last value. Text it does not take
// on (any error, a string with a \u escape, a control character or bytes
// that are not UTF-8, very deep nesting) it leaves to the library's reader, which
// reads it from the start and words the errors.
class DirectReader {
 public:
  explicit DirectReader(const std::string& text) : _p(text.data()), _end(text.data() + text.size()) {}

  bool Read(Json& out) {
    SkipSpace();
    if (!Value(out, 0)) return false;
    SkipSpace();
    return _p == _end;
  }

 private:
  static constexpr int MAX_DEPTH = 256;

  void SkipSpace() {
    while (_p < _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t')) ++_p;
  }
  bool Literal(const char* word, size_t n) {
    if (static_cast<size_t>(_end - _p) < n || std::memcmp(_p, word, n) != 0) return false;
    _p += n;
    return true;
  }

  bool Value(Json& out, int depth) {
    if (_p == _end) return false;
    switch (*_p) {
      case '{': return Object(out, depth + 1);
      case '[': return Array(out, depth + 1);
      case '"': {
        std::string s;
        if (!String(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't': out = true; return Literal("true", 4);
      case 'f': out = false; return Literal("false", 5);
      case 'n': out = nullptr; return Literal("null", 4);
      default: return Number(out);
    }
  }

  bool Object(Json& out, int depth) {
    if (depth > MAX_DEPTH) return false;
    ++_p;
    out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    SkipSpace();
    if (_p < _end && *_p == '}') {
      ++_p;
      return true;
    }
    std::string key;
    while (true) {
      SkipSpace();
      if (_p == _end || *_p != '"' || !String(key)) return false;
      SkipSpace();
      if (_p == _end || *_p != ':') return false;
      ++_p;
      SkipSpace();
      if (!Value(members[key], depth)) return false;
      SkipSpace();
      if (_p == _end) return false;
      if (*_p == ',') {
        ++_p;
        continue;
      }
      if (*_p != '}') return false;
      ++_p;
      return true;
    }
  }

  bool Array(Json& out, int depth) {
    if (depth > MAX_DEPTH) return false;
    ++_p;
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    SkipSpace();
    if (_p < _end && *_p == ']') {
      ++_p;
      return true;
    }
    while (true) {
      SkipSpace();
      if (!Value(items.emplace_back(), depth)) return false;
      SkipSpace();
      if (_p == _end) return false;
      if (*_p == ',') {
        ++_p;
        continue;
      }
      if (*_p != ']') return false;
      ++_p;
      return true;
    }
  }

  bool String(std::string& out) {
    ++_p;  // the opening quote
    const char* start = _p;
    while (_p < _end && *_p != '"' && *_p != '\\' && static_cast<unsigned char>(*_p) >= 0x20 &&
           static_cast<unsigned char>(*_p) < 0x80)
      ++_p;
    out.assign(start, _p);
    while (_p < _end) {
      const unsigned char c = static_cast<unsigned char>(*_p);
      if (c == '"') {
        ++_p;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const size_t n = Utf8Length(_p);
        if (n == 0) return false;
        out.append(_p, n);
        _p += n;
        continue;
      }
      if (c != '\\') {
        out.push_back(static_cast<char>(c));
        ++_p;
        continue;
      }
      if (++_p == _end) return false;
      switch (*_p) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        default: return false;  // \u and bad escapes: the library's reader
      }
      ++_p;
    }
    return false;
  }

  /// The length of the well-formed UTF-8 sequence at `p` (its first byte is
  /// above 0x7f), or 0: the ranges the library's reader accepts.
  size_t Utf8Length(const char* p) const {
    auto at = [&](size_t i) { return p + i < _end ? static_cast<unsigned char>(p[i]) : 0u; };
    auto in = [](unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; };
    const unsigned c = at(0);
    if (in(c, 0xC2, 0xDF)) return in(at(1), 0x80, 0xBF) ? 2 : 0;
    if (c == 0xE0) return in(at(1), 0xA0, 0xBF) && in(at(2), 0x80, 0xBF) ? 3 : 0;
    if (in(c, 0xE1, 0xEC) || in(c, 0xEE, 0xEF)) return in(at(1), 0x80, 0xBF) && in(at(2), 0x80, 0xBF) ? 3 : 0;
    if (c == 0xED) return in(at(1), 0x80, 0x9F) && in(at(2), 0x80, 0xBF) ? 3 : 0;
    if (c == 0xF0) return in(at(1), 0x90, 0xBF) && in(at(2), 0x80, 0xBF) && in(at(3), 0x80, 0xBF) ? 4 : 0;
    if (in(c, 0xF1, 0xF3)) return in(at(1), 0x80, 0xBF) && in(at(2), 0x80, 0xBF) && in(at(3), 0x80, 0xBF) ? 4 : 0;
    if (c == 0xF4) return in(at(1), 0x80, 0x8F) && in(at(2), 0x80, 0xBF) && in(at(3), 0x80, 0xBF) ? 4 : 0;
    return 0;
  }

  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  bool Number(Json& out) {
    const char* start = _p;
    const bool negative = *_p == '-';
    if (negative) ++_p;
    if (_p == _end || !Digit(*_p)) return false;
    if (*_p == '0') ++_p;
    else while (_p < _end && Digit(*_p)) ++_p;
    bool integral = true;
    if (_p < _end && *_p == '.') {
      integral = false;
      ++_p;
      if (_p == _end || !Digit(*_p)) return false;
      while (_p < _end && Digit(*_p)) ++_p;
    }
    if (_p < _end && (*_p == 'e' || *_p == 'E')) {
      integral = false;
      ++_p;
      if (_p < _end && (*_p == '+' || *_p == '-')) ++_p;
      if (_p == _end || !Digit(*_p)) return false;
      while (_p < _end && Digit(*_p)) ++_p;
    }
    if (integral) {
      if (negative) {
        int64_t v = 0;
        if (std::from_chars(start, _p, v).ec == std::errc()) {
          out = v;
          return true;
        }
      } else {
        uint64_t v = 0;
        if (std::from_chars(start, _p, v).ec == std::errc()) {
          out = v;
          return true;
        }
      }
    }
    double d = 0;
#if defined(__cpp_lib_to_chars)
    auto r = std::from_chars(start, _p, d);
    // Out of range: the library's reader reports the overflow.
    if (r.ec != std::errc() || r.ptr != _p || !std::isfinite(d)) return false;
#else
    // A standard library without floating-point from_chars (the browser
    // build's): strtod, as the library's reader itself reads numbers, on the
    // token alone (the program runs in the "C" locale).
    const std::string token(start, _p);
    char* end = nullptr;
    errno = 0;
    d = std::strtod(token.c_str(), &end);
    if (errno == ERANGE || end != token.c_str() + token.size() || !std::isfinite(d)) return false;
#endif
    out = d;
    return true;
  }

  const char* _p;
  const char* _end;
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
  if (DirectReader(text).Read(root)) return root;
  root = Json();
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
