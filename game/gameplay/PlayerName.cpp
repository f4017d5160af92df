/*
 * Trims a display name and checks it character by character. CleanPlayerName walks the bytes
 * through NextChar, tests each decoded character with NameChar and counts it. The first failed
 * check sets `why` and returns ""; on success `why` is left as it was.
 */
#include "game/gameplay/PlayerName.h"

#include <cstdint>
#include <string_view>

namespace zarnock {

namespace {

// Decodes one UTF-8 character at `i`; -1 on a bad sequence.
int32_t NextChar(const std::string& s, size_t& i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  // The top bits of the first byte give the length; a stray continuation byte gives 0 and is
  // refused.
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (!len || i + len > s.size()) return -1;
  int32_t cp = len == 1 ? c : len == 2 ? c & 0x1f : len == 3 ? c & 0x0f : c & 0x07;
  for (int k = 1; k < len; ++k) {
    if ((b(i + k) >> 6) != 2) return -1;
    cp = (cp << 6) | (b(i + k) & 0x3f);
  }
  // The smallest code point for each length, indexed by `len`, refuses overlong forms: C0 AF
  // decodes to 0x2f, below the 0x80 that two bytes need.
  static const int32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return -1;
  i += len;
  return cp;
}

bool NameChar(int32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return true;
  // The cast keeps only the low byte, so U+042E would pass as '.' without the c < 0x80 test.
  if (std::string_view(".,'-_!?:()&#+").find(static_cast<char>(c)) != std::string_view::npos && c < 0x80) return true;
  // Accented Latin letters (Latin-1 and Latin Extended-A/B), not × or ÷.
  return c >= 0xc0 && c <= 0x24f && c != 0xd7 && c != 0xf7;
}

}  // namespace

std::string CleanPlayerName(const std::string& raw, std::string& why) {
  size_t a = raw.find_first_not_of(' '), b = raw.find_last_not_of(' ');
  if (a == std::string::npos) {
    why = "a name needs at least one character";
    return "";
  }
  std::string name = raw.substr(a, b - a + 1);
  size_t chars = 0;
  for (size_t i = 0; i < name.size();) {
    int32_t c = NextChar(name, i);
    if (c < 0) {
      why = "the name is not valid UTF-8 text";
      return "";
    }
    if (!NameChar(c)) {
      why = "a name may hold letters, digits, spaces and . , ' - _ ! ? : ( ) & # + only";
      return "";
    }
    ++chars;
  }
  // Counts characters, not bytes: 16 two-byte letters take 32 bytes and still pass.
  if (chars > 16) {
    why = "a name is at most 16 characters";
    return "";
  }
  return name;
}

}  // namespace zarnock
