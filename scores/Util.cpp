/*
 * Wraps OpenSSL and zlib calls in functions that throw or return nothing on failure, and turns
 * millisecond times into UTC labels by integer arithmetic. The functions share no changing state.
 * Each label goes through DayOf to a day number and through CivilFromDays to a date, without the C
 * library's calendar or time zone.
 */
#include "Util.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace scores {

namespace {

std::string Hex(const unsigned char* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = digits[p[i] >> 4];
    out[2 * i + 1] = digits[p[i] & 15];
  }
  return out;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  // Moves the origin to 0000-03-01, so that a leap day falls at the end of a counted year.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February still carry the year that began the March before: day 0 arrives here as
  // month 1 of 1969 and becomes 1970.
  if (m <= 2) ++y;
}

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Rounds down, also before 1970: -1 ms is day -1, where plain division would give 0.
int64_t DayOf(int64_t ms) { return (ms >= 0 ? ms : ms - 86399999) / 86400000; }

}  // namespace

std::string Sha256Hex(std::string_view data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(data.data(), data.size(), md, &n, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return Hex(md, n);
}

std::string RandomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
    throw std::runtime_error("no random bytes from the system");
  return Hex(reinterpret_cast<const unsigned char*>(raw.data()), bytes);
}

bool SameSecret(std::string_view a, std::string_view b) {
  // The sizes must match first, as CRYPTO_memcmp reads a.size() bytes from both.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool LooksGzipped(std::string_view data) {
  return data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0x1f && static_cast<unsigned char>(data[1]) == 0x8b;
}

std::optional<std::string> Gunzip(std::string_view data, size_t maxBytes) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  std::string out;
  char buf[65536];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buf, sizeof buf - z.avail_out);
    // Tested after each chunk, so `out` passes the limit by at most one buffer.
    if (out.size() > maxBytes) break;
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;  // truncated
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END || out.size() > maxBytes) return std::nullopt;
  return out;
}

std::string DayPeriod(int64_t ms) {
  int64_t y;
  unsigned m, d;
  CivilFromDays(DayOf(ms), y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "d%04lld-%02u-%02u", static_cast<long long>(y), m, d);
  return buf;
}

std::string WeekPeriod(int64_t ms) {
  const int64_t day = DayOf(ms);
  // The second modulo keeps days before 1970 within 0 to 6.
  const int64_t weekday = ((day + 3) % 7 + 7) % 7;  // Monday 0; 1970-01-01 was a Thursday
  const int64_t thursday = day - weekday + 3;         // its week's year is the year of its Thursday
  int64_t y;
  unsigned m, d;
  CivilFromDays(thursday, y, m, d);
  // Sunday 2027-01-03 has its Thursday on 2026-12-31, 364 days after January 1: 364 / 7 + 1 gives
  // week 53 of 2026.
  const int64_t week = (thursday - DaysFromCivil(y, 1, 1)) / 7 + 1;
  char buf[32];
  std::snprintf(buf, sizeof buf, "w%04lld-W%02lld", static_cast<long long>(y), static_cast<long long>(week));
  return buf;
}

std::string IsoTime(int64_t ms) {
  const int64_t day = DayOf(ms);
  int64_t y;
  unsigned m, d;
  CivilFromDays(day, y, m, d);
  // Counted from the rounded-down day, so it is not negative before 1970; fractions of a second
  // are dropped.
  const int64_t secs = (ms - day * 86400000) / 1000;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(y), m, d,
                static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                static_cast<long long>(secs % 60));
  return buf;
}

}  // namespace scores
