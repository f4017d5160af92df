#include "platform/core/Json.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/core/Files.h"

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
//
// Lenient, for data files: a number too large for the document's floating
// type reads as an infinity of its sign instead of failing, so that only a
// reader that takes the member refuses it.
//
// Why a reader of our own: the library's reader goes through its lexer's
// token buffer and a callback per value. Reading the content directly, a
// headless start of the game (menu, or straight into Gameplay) is 3 to 5%
// faster as a whole process, start-up and all (about 9 ms a run on a desktop
// core; medians of 20 runs each way, both orders: 0.954 and 1/1.033). Where
// the content is read again and again (scene loads, every test's engine)
// the same share comes back each time.
template <class J>
class DirectReader {
 public:
  using Float = typename J::number_float_t;
  DirectReader(std::string_view text, bool lenient)
      : _p(text.data()), _end(text.data() + text.size()), _lenient(lenient) {}

  bool Read(J& out) {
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

  bool Value(J& out, int depth) {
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

  bool Object(J& out, int depth) {
    if (depth > MAX_DEPTH) return false;
    ++_p;
    out = J::object();
    auto& members = out.template get_ref<typename J::object_t&>();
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

  bool Array(J& out, int depth) {
    if (depth > MAX_DEPTH) return false;
    ++_p;
    out = J::array();
    auto& items = out.template get_ref<typename J::array_t&>();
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
        case 'u': {
          uint32_t code = 0;
          if (!Hex4(code)) return false;
          if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a second half alone
          if (code >= 0xD800 && code <= 0xDBFF) {
            uint32_t low = 0;
            if (_end - _p < 3 || _p[1] != '\\' || _p[2] != 'u') return false;
            _p += 2;
            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, code);
          break;
        }
        default: return false;  // bad escapes: the library's reader words them
      }
      ++_p;
    }
    return false;
  }

  // The four hex digits after "\u" (`_p` on the "u"); leaves `_p` on the last.
  bool Hex4(uint32_t& code) {
    if (_end - _p < 5) return false;
    code = 0;
    for (int i = 1; i <= 4; ++i) {
      const char c = _p[i];
      code <<= 4;
      if (c >= '0' && c <= '9') code |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') code |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') code |= static_cast<uint32_t>(c - 'A' + 10);
      else return false;
    }
    _p += 4;
    return true;
  }

  static void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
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

  bool Number(J& out) {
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
    Float d = 0;
#if defined(__cpp_lib_to_chars)
    auto r = std::from_chars(start, _p, d);
    const bool read = r.ptr == _p && r.ec == std::errc() && std::isfinite(d);
#else
    // A standard library without floating-point from_chars (the browser
    // build's): strtod, as the library's reader itself reads numbers, on the
    // token alone (the program runs in the "C" locale).
    const std::string token(start, _p);
    char* end = nullptr;
    errno = 0;
    d = ToFloat(token.c_str(), &end);
    const bool read = errno != ERANGE && end == token.c_str() + token.size() && std::isfinite(d);
#endif
    if (!read) {
      // Out of range: the library's reader reports the overflow.
      if (!_lenient) return false;
      const std::string token(start, _p);
      d = ToFloat(token.c_str(), nullptr);  // an infinity past the top, about 0 below the bottom
    }
    out = d;
    return true;
  }

  static Float ToFloat(const char* text, char** end) {
    if constexpr (std::is_same_v<Float, float>) return std::strtof(text, end);
    else return std::strtod(text, end);
  }

  const char* _p;
  const char* _end;
  bool _lenient;
};

template <class J>
bool ReadData(std::string_view text, J& out, std::string& why) {
  if (std::string at = NulByteAt(text); !at.empty()) {
    why = "a NUL byte at " + at;
    return false;
  }
  J root;
  if (DirectReader<J>(text, true).Read(root)) {
    out = std::move(root);
    return true;
  }
  // Deep nesting, or not JSON: the library's reader, which words the error.
  try {
    out = J::parse(text);
    return true;
  } catch (const std::exception& e) {
    why = e.what();
    if (auto pos = why.find("] "); pos != std::string::npos) why = why.substr(pos + 2);
    return false;
  }
}

}  // namespace

std::string NulByteAt(std::string_view text) {
  const size_t nul = text.find('\0');
  if (nul == std::string_view::npos) return {};
  size_t lineStart = text.rfind('\n', nul);
  lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
  const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(nul), '\n'));
  return "line " + std::to_string(line) + ", column " + std::to_string(nul - lineStart + 1);
}

Json ParseJson(const std::string& text, const std::string& file) {
  // The library's reader takes a NUL byte for the end of the text and would
  // drop what follows it unseen.
  if (std::string at = NulByteAt(text); !at.empty()) throw ContentError(file, at, "malformed JSON (a NUL byte)");
  Json root;
  if (DirectReader<Json>(text, false).Read(root)) return root;
  root = Json();
  ContentReader reader(root, text, file);
  Json::sax_parse(text, &reader);
  return root;
}

bool ParseDataJson(std::string_view text, Json& out, std::string& why) { return ReadData(text, out, why); }
bool ParseDataJson(std::string_view text, FloatJson& out, std::string& why) { return ReadData(text, out, why); }
bool ParseDataJson(std::string_view text, nlohmann::ordered_json& out, std::string& why) {
  return ReadData(text, out, why);
}

Json ReadJsonFile(const std::string& path, const std::string& displayName) {
  std::string text, why;
  Files::ReadError error = Files::ReadError::None;
  if (!Files::ReadText(path, text, &why, SIZE_MAX, &error))
    throw ContentError(displayName, "", error == Files::ReadError::Missing ? "file not found" : "cannot be read: " + why);
  return ParseJson(text, displayName);
}

}  // namespace platform
