// --input scripts: any bytes parse or fail with a message naming the line.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<zarnock::ScriptedEvent> events;
  std::string error;
  if (!zarnock::ParseInputScript(std::string(reinterpret_cast<const char*>(data), size), "f", events, error) &&
      error.rfind("f:", 0) != 0)
    std::abort();
  return 0;
}
