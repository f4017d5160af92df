// --replay recordings: any bytes parse or fail with a message; a parsed
// recording writes back to text that parses again.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarnock::Recording r;
  std::string error;
  if (!zarnock::ParseRecording(std::string(reinterpret_cast<const char*>(data), size), "f", r, error)) return 0;
  zarnock::Recording again;
  if (!zarnock::ParseRecording(zarnock::FormatRecording(r), "f", again, error)) std::abort();
  return 0;
}
