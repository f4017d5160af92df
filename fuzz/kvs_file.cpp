// The key-value store's file: any bytes either read as a record that writes
// back to text reading as the same record, or fail with an error; the
// salvage of a damaged file never fails and keeps only valid entries.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "vantrel/KVS.h"

using vantrel::KVS;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  KVS::Data salvaged = KVS::Salvage(text);
  KVS::FromJson(KVS::ToJson(salvaged));  // what salvage keeps is a valid file
  KVS::Data read;
  try {
    read = KVS::FromJson(text);
  } catch (const std::exception&) {
    return 0;
  }
  const std::string written = KVS::ToJson(read);
  if (KVS::ToJson(KVS::FromJson(written)) != written) std::abort();
  return 0;
}
