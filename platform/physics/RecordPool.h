#pragma once
// The physics world's records of one kind (BodyRecord, ColliderRecord), by
// number. Records sit in chunks that never move, so a record's address stays
// good while the world builds and Box2D's fixtures may point at one; freed
// numbers are handed out again, last freed first.

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

template <class R>
class RecordPool {
 public:
  /// The number of a new record (a fresh `R{}`).
  int Make() {
    if (!_free.empty()) {
      const int n = _free.back();
      _free.pop_back();
      return n;
    }
    const int n = _count++;
    if (static_cast<size_t>(n >> CHUNK_BITS) >= _chunks.size()) _chunks.push_back(std::make_unique<R[]>(CHUNK));
    return n;
  }

  R& operator[](int n) {
    const auto i = static_cast<size_t>(n);
    return _chunks[i >> CHUNK_BITS][i & (CHUNK - 1)];
  }

  /// Resets record `n` and hands its number out again.
  void Free(int n) {
    (*this)[n] = R{};
    _free.push_back(n);
  }

  /// Records in use.
  int Live() const { return _count - static_cast<int>(_free.size()); }

  /// Hands numbers out from the first again; only with no record in use.
  void Restart() {
    for (int n = 0; n < _count; ++n) (*this)[n] = R{};
    _free.clear();
    _count = 0;
  }

  /// Calls `fn(record)` for every record made, free ones included.
  template <class F>
  void ForEach(F&& fn) {
    for (int n = 0; n < _count; ++n) fn((*this)[n]);
  }

 private:
  static constexpr int CHUNK_BITS = 6;
  static constexpr int CHUNK = 1 << CHUNK_BITS;
  std::vector<std::unique_ptr<R[]>> _chunks;
  std::vector<int> _free;
  int _count = 0;
};

}  // namespace platform
