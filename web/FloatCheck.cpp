// Under node: the browser build's float text (its own formatter, where the
// standard library has no float to_chars) against the digest of the native
// std::to_chars bytes for the same samples.
#include <cinttypes>
#include <cstdio>

#include "vantrel/FloatText.h"
#include "web/FloatSamples.h"

int main() {
  namespace fs = zarnock::floatsamples;
  fs::Digest digest;
  long count = 0;
  fs::ForEach([&](float v) {
    char buf[vantrel::FLOAT_TEXT_MAX];
    char* end = vantrel::FloatToChars(buf, buf + sizeof buf, v);
    digest.Add(buf, end ? end : buf);
    ++count;
  });
  if (digest.h != fs::TO_CHARS_DIGEST) {
    std::printf("float text: %ld samples differ from the native bytes (digest 0x%016" PRIx64 ", native 0x%016" PRIx64 ")\n",
                count, digest.h, fs::TO_CHARS_DIGEST);
    return 1;
  }
  std::printf("float text: %ld samples, the native bytes\n", count);
  return 0;
}
