#pragma once
// Small pieces the service needs: hashes and random ids (OpenSSL), gzip
// (zlib), UTC periods and times.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scores {

/// SHA-256 of `data` as 64 lowercase hex digits.
std::string Sha256Hex(std::string_view data);
/// `bytes` random bytes from the system's generator, as hex.
std::string RandomHex(size_t bytes);
/// Compares two strings in time that depends on their length only.
bool SameSecret(std::string_view a, std::string_view b);

/// True when `data` starts like a gzip stream.
bool LooksGzipped(std::string_view data);
/// Inflates a gzip stream; nothing when it is broken or would grow past
/// `maxBytes` (so a small bomb cannot fill the memory).
std::optional<std::string> Gunzip(std::string_view data, size_t maxBytes);

/// The board periods a moment belongs to: "d2027-01-03" (its UTC day) and
/// "w2026-W53" (its ISO 8601 week, Monday to Sunday, UTC).
std::string DayPeriod(int64_t ms);
std::string WeekPeriod(int64_t ms);
/// "2027-01-03T17:02:36Z".
std::string IsoTime(int64_t ms);

}  // namespace scores
