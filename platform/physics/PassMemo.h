#pragma once
// What one pass of the physics world (a flush, a push) remembers per object:
// a flat table keyed by the object's address, kept from pass to pass, so a
// warm pass remembers without allocating; starting a new pass forgets
// everything at once (a new generation) instead of freeing entries.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/physics/HashMix.h"

namespace platform {

class Object;

template <class V>
class PassMemo {
 public:
  /// Forgets every entry.
  void Clear() {
    _size = 0;
    if (++_generation != 0) return;
    // After 2^32 passes: the old marks could read as current.
    for (Slot& s : _slots) s.generation = 0;
    _generation = 1;
  }

  /// The value remembered for `key`, or nullptr.
  V* Find(const Object* key) {
    if (_slots.empty()) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & _mask) {
      Slot& s = _slots[i];
      if (s.generation != _generation) return nullptr;
      if (s.key == key) return &s.value;
    }
  }

  /// Remembers `value` for `key`, in place of what it had.
  void Put(const Object* key, const V& value) {
    if ((_size + 1) * 2 > _slots.size()) Grow();
    for (size_t i = Home(key);; i = (i + 1) & _mask) {
      Slot& s = _slots[i];
      if (s.generation != _generation) {
        s = {key, value, _generation};
        ++_size;
        return;
      }
      if (s.key == key) {
        s.value = value;
        return;
      }
    }
  }

 private:
  struct Slot {
    const Object* key = nullptr;
    V value{};
    uint32_t generation = 0;  // the entry is live when it is the table's
  };

  size_t Home(const Object* key) const { return static_cast<size_t>(HashMix(reinterpret_cast<uintptr_t>(key))) & _mask; }

  void Grow() {
    std::vector<Slot> old;
    old.swap(_slots);
    _slots.resize(old.empty() ? 64 : old.size() * 2);
    _mask = _slots.size() - 1;
    const uint32_t live = _generation;
    _generation = 1;
    _size = 0;
    for (const Slot& s : old)
      if (s.generation == live) Put(s.key, s.value);
  }

  std::vector<Slot> _slots;
  size_t _mask = 0;
  size_t _size = 0;
  uint32_t _generation = 1;
};

}  // namespace platform
