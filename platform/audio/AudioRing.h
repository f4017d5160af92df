#pragma once
// A single-producer, single-consumer ring of samples: the main thread writes
// the mix, the audio device's thread reads it. Lock-free; neither side
// allocates after construction.

#include <atomic>
#include <cstddef>
#include <vector>

namespace platform {

class AudioRing {
 public:
  /// Capacity in samples, rounded up to a power of two.
  explicit AudioRing(size_t capacity);

  /// Producer: appends up to `count` samples; returns how many fitted.
  size_t Write(const float* samples, size_t count);
  /// Producer: appends up to `count` zeros; returns how many fitted.
  size_t WriteSilence(size_t count);
  /// Consumer: takes up to `count` samples into `out`, fills the rest of
  /// `out` with zeros, and returns how many were real.
  size_t Read(float* out, size_t count);
  /// Samples written and not yet read (either side may ask).
  size_t Size() const;
  size_t Capacity() const { return _data.size(); }

 private:
  template <class F>
  size_t Produce(size_t count, F&& copy);

  std::vector<float> _data;
  size_t _mask;
  std::atomic<size_t> _write{0};
  std::atomic<size_t> _read{0};
};

}  // namespace platform
