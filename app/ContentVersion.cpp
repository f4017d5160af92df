/*
 * Hashes a folder's files into one running 64-bit value: it collects the relative paths, sorts
 * them, then mixes in each path and that file's bytes. The paths are relative and use forward
 * slashes, so the same tree gives the same names wherever it lies. A failed walk, an empty list or
 * a file that cannot be opened or read gives an empty string instead of a partial hash.
 */
#include "ContentVersion.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zarnock {

namespace {

constexpr uint64_t FNV_OFFSET = 0xcbf29ce484222325ull;
constexpr uint64_t FNV_PRIME = 0x100000001b3ull;

void Mix(uint64_t& h, const char* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(data[i]);
    h *= FNV_PRIME;
  }
}

}  // namespace

std::string ContentVersion(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> files;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind('.', 0) == 0) {
      // Keeps the walk out of a dot folder, whose files may have plain names.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(ec)) files.push_back(it->path().lexically_relative(dir).generic_string());
  }
  if (ec || files.empty()) return {};
  // The walk's order is unspecified, and the hash depends on the order.
  std::sort(files.begin(), files.end());

  uint64_t h = FNV_OFFSET;
  std::vector<char> buffer(1 << 16);
  for (const std::string& name : files) {
    Mix(h, name.c_str(), name.size() + 1);  // the terminator keeps "ab"+"c" apart from "a"+"bc"
    std::FILE* in = std::fopen((fs::path(dir) / name).c_str(), "rb");
    if (!in) return {};
    size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) Mix(h, buffer.data(), got);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) return {};
    const char separator = 0;
    Mix(h, &separator, 1);
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

}  // namespace zarnock
