/*
 * Passes samples between two threads using running read and write counters that are masked into
 * the buffer; a release store of one side's counter pairs with the other side's acquire load.
 */
#include "platform/audio/AudioRing.h"

#include <algorithm>

namespace platform {

AudioRing::AudioRing(size_t capacity) {
  size_t c = 1;
  while (c < capacity) c <<= 1;
  _data.assign(c, 0.0f);
  // Masking stands in for modulo and needs a power of two: a request for 3000 gives 4096 and mask
  // 4095.
  _mask = c - 1;
}

size_t AudioRing::Size() const {
  return _write.load(std::memory_order_acquire) - _read.load(std::memory_order_acquire);
}

// With capacity 8, write at 14 and read at 10, four samples fit: two go to indexes 6 and 7, two to
// the start.
template <class F>
size_t AudioRing::Produce(size_t count, F&& copy) {
  size_t w = _write.load(std::memory_order_relaxed);
  size_t r = _read.load(std::memory_order_acquire);
  size_t n = std::min(count, _data.size() - (w - r));
  size_t at = w & _mask;
  size_t first = std::min(n, _data.size() - at);
  copy(_data.data() + at, 0, first);
  copy(_data.data(), first, n - first);
  _write.store(w + n, std::memory_order_release);
  return n;
}

size_t AudioRing::Write(const float* samples, size_t count) {
  return Produce(count, [samples](float* dst, size_t from, size_t n) { std::copy_n(samples + from, n, dst); });
}

size_t AudioRing::WriteSilence(size_t count) {
  return Produce(count, [](float* dst, size_t, size_t n) { std::fill_n(dst, n, 0.0f); });
}

size_t AudioRing::Read(float* out, size_t count) {
  size_t r = _read.load(std::memory_order_relaxed);
  size_t w = _write.load(std::memory_order_acquire);
  size_t n = std::min(count, w - r);
  size_t at = r & _mask;
  size_t first = std::min(n, _data.size() - at);
  std::copy_n(_data.data() + at, first, out);
  std::copy_n(_data.data(), n - first, out + first);
  std::fill(out + n, out + count, 0.0f);
  // Stored after the copies, so the producer cannot overwrite samples still being read.
  _read.store(r + n, std::memory_order_release);
  return n;
}

}  // namespace platform
