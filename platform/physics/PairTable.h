#pragma once
// The physics world's touching pairs, keyed by the two colliders' ids: a
// flat table with linear probing, so that beginning and ending contacts in
// the middle of a step allocate nothing and stay in a few cache lines.
// Erasing shifts the entries after it back (no tombstones), so lookups stay
// short however many pairs come and go.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/physics/HashMix.h"

namespace platform {

template <class V>
class PairTable {
 public:
  /// The value for `key` (never 0), or nullptr.
  V* Find(uint64_t key) {
    if (_slots.empty()) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & _mask) {
      Slot& s = _slots[i];
      if (s.key == key) return &s.value;
      if (s.key == 0) return nullptr;
    }
  }

  /// The value for `key` (never 0), added as V{} if absent. The reference
  /// holds until the next call that adds.
  V& At(uint64_t key) {
    if ((_size + 1) * 2 > _slots.size()) Grow();
    for (size_t i = Home(key);; i = (i + 1) & _mask) {
      Slot& s = _slots[i];
      if (s.key == key) return s.value;
      if (s.key == 0) {
        s.key = key;
        s.value = V{};
        ++_size;
        return s.value;
      }
    }
  }

  /// Forgets `key`, if present.
  void Erase(uint64_t key) {
    if (_slots.empty()) return;
    size_t hole = Home(key);
    for (;; hole = (hole + 1) & _mask) {
      if (_slots[hole].key == key) break;
      if (_slots[hole].key == 0) return;
    }
    // Entries after the hole move back into it when their home allows.
    for (size_t i = (hole + 1) & _mask; _slots[i].key != 0; i = (i + 1) & _mask) {
      const size_t home = Home(_slots[i].key);
      // The entry may fill the hole if its home is not in (hole, i].
      if (((i - home) & _mask) >= ((i - hole) & _mask)) {
        _slots[hole] = _slots[i];
        hole = i;
      }
    }
    _slots[hole].key = 0;
    --_size;
  }

  size_t Size() const { return _size; }

  void Reserve(size_t n) {
    while (_slots.size() < n * 2) Grow();
  }

 private:
  struct Slot {
    uint64_t key = 0;
    V value{};
  };

  size_t Home(uint64_t key) const { return static_cast<size_t>(HashMix(key)) & _mask; }

  void Grow() {
    std::vector<Slot> old;
    old.swap(_slots);
    _slots.resize(old.empty() ? 64 : old.size() * 2);
    _mask = _slots.size() - 1;
    _size = 0;
    for (const Slot& s : old)
      if (s.key != 0) At(s.key) = s.value;
  }

  std::vector<Slot> _slots;
  size_t _mask = 0;
  size_t _size = 0;
};

}  // namespace platform
