// The preferences file's text, read as the store reads it (in memory, no
// file system): any bytes give a whole file's values or, damaged, whatever
// values still read in it - an object either way, never a crash - and the
// values of a whole file, written back, read again as a whole file.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/Json.h"
#include "platform/core/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  platform::Json values;
  std::string why;
  const bool whole = platform::Prefs::ReadFile(text, values, why);
  if (!values.is_object()) std::abort();
  if (!whole && why.empty()) std::abort();
  platform::Json again;
  if (whole && !platform::Prefs::ReadFile(values.dump(), again, why)) std::abort();
  if (!whole) {
    // What salvage keeps is a whole file once saved.
    if (!platform::Prefs::ReadFile(values.dump(), again, why)) std::abort();
  }
  return 0;
}
