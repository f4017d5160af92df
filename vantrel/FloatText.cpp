#include "vantrel/FloatText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vantrel {

namespace {

// Reads the decimal `digits` x 10^`exp10` back as a float.
float ReadBack(uint32_t digits, int exp10) {
  char text[32];
  std::snprintf(text, sizeof text, "%ue%d", digits, exp10);
  return std::strtof(text, nullptr);
}

uint32_t Pow10(int n) {
  uint32_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// The shortest decimal digits (no trailing zeros) and the scientific
// exponent of finite, positive `v`: v reads back from d.ddd x 10^sciExp.
void ShortestDigits(float v, uint32_t& digits, int& count, int& sciExp) {
  for (int p = 1; p <= 9; ++p) {
    // The p-digit decimal nearest to v (ties to even), exactly rounded from
    // the float's value: m x 10^scale.
    char text[32];
    std::snprintf(text, sizeof text, "%.*e", p - 1, static_cast<double>(v));
    char* e = std::strchr(text, 'e');
    int exp10 = std::atoi(e + 1);
    uint32_t m = 0;
    for (char* c = text; c < e; ++c)
      if (*c >= '0' && *c <= '9') m = m * 10 + static_cast<uint32_t>(*c - '0');
    int scale = exp10 - (p - 1);
    float back = ReadBack(m, scale);
    if (back != v) {
      // The nearest misses v's rounding interval on its side; the p-digit
      // neighbour on the other side of v may still land inside it.
      if (back < v) {
        ++m;
        if (m == Pow10(p)) {
          m = Pow10(p - 1);
          ++scale;
        }
      } else {
        if (m == Pow10(p - 1)) {
          m = Pow10(p) - 1;
          --scale;
        } else {
          --m;
        }
      }
      if (ReadBack(m, scale) != v) continue;
    }
    int n = p;
    while (m % 10 == 0 && n > 1) {
      m /= 10;
      --n;
      ++scale;
    }
    digits = m;
    count = n;
    sciExp = scale + n - 1;
    return;
  }
  // Nine significant digits always read back; not reached.
  digits = 0;
  count = 1;
  sciExp = 0;
}

char* WriteDigits(char* out, const char* digits, int from, int to) {
  for (int i = from; i < to; ++i) *out++ = digits[i];
  return out;
}

// The exact integer value of a float of at least 1 (every float of 2^24 and
// up is an integer; the largest is below 2^128).
char* WriteExactInteger(char* out, float v) {
  int exp2 = 0;
  float frac = std::frexp(v, &exp2);  // v = frac x 2^exp2, frac in [0.5, 1)
  auto mant = static_cast<uint32_t>(std::ldexp(frac, 24));
  __extension__ typedef unsigned __int128 Wide;
  Wide value = mant;
  int shift = exp2 - 24;
  if (shift >= 0) {
    value <<= shift;
  } else {
    value >>= -shift;
  }
  char rev[48];
  int n = 0;
  do {
    rev[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  while (n > 0) *out++ = rev[--n];
  return out;
}

}  // namespace

char* WriteShortestFloat(char* out, float v) {
  if (std::signbit(v)) {
    *out++ = '-';
    v = -v;
  }
  if (v == 0) {
    *out++ = '0';
    return out;
  }
  uint32_t m = 0;
  int n = 0, x = 0;
  ShortestDigits(v, m, n, x);
  char digits[16];
  for (int i = n - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + m % 10);
    m /= 10;
  }
  int expDigits = (x <= -100 || x >= 100) ? 3 : 2;
  int sciLen = n + (n > 1 ? 1 : 0) + 2 + expDigits;
  int fixedLen = x >= n - 1 ? x + 1 : x >= 0 ? n + 1 : n + 1 - x;
  if (fixedLen <= sciLen) {
    if (x >= n - 1) return WriteExactInteger(out, v);  // the digits then zeros, exactly
    if (x >= 0) {
      out = WriteDigits(out, digits, 0, x + 1);
      *out++ = '.';
      return WriteDigits(out, digits, x + 1, n);
    }
    *out++ = '0';
    *out++ = '.';
    for (int i = 0; i < -x - 1; ++i) *out++ = '0';
    return WriteDigits(out, digits, 0, n);
  }
  *out++ = digits[0];
  if (n > 1) {
    *out++ = '.';
    out = WriteDigits(out, digits, 1, n);
  }
  *out++ = 'e';
  *out++ = x < 0 ? '-' : '+';
  int ax = x < 0 ? -x : x;
  if (expDigits == 3) *out++ = static_cast<char>('0' + ax / 100);
  *out++ = static_cast<char>('0' + ax / 10 % 10);
  *out++ = static_cast<char>('0' + ax % 10);
  return out;
}

char* FloatToChars(char* first, char* last, float v) {
#if defined(__cpp_lib_to_chars)
  auto res = std::to_chars(first, last, v);
  return res.ec == std::errc() ? res.ptr : nullptr;
#else
  char buf[FLOAT_TEXT_MAX];
  char* end = WriteShortestFloat(buf, v);
  auto len = static_cast<std::size_t>(end - buf);
  if (static_cast<std::size_t>(last - first) < len) return nullptr;
  std::memcpy(first, buf, len);
  return first + len;
#endif
}

}  // namespace vantrel
