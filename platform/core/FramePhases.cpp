/*
 * Keeps each component's position in the per-hook lists, so that removing it or switching it live
 * needs no search through a list. Add records the position, Find checks it, and Compact rewrites
 * it whenever entries move.
 */
#include "platform/core/FramePhases.h"

#include <algorithm>

namespace platform {

void FramePhases::Add(Component* c) {
  for (int h = 0; h < HOOK_COUNT; ++h) {
    if (!(c->_hooks & (1u << h))) continue;
    auto& slots = _lists[h].byOrder[c->_order];
    c->_hookSlot[h] = static_cast<uint32_t>(slots.size());
    slots.push_back({c, false});
  }
}

FramePhases::Slot* FramePhases::Find(Component* c, int hook) {
  if (!(c->_hooks & (1u << hook))) return nullptr;
  auto it = _lists[hook].byOrder.find(c->_order);
  if (it == _lists[hook].byOrder.end() || c->_hookSlot[hook] >= it->second.size()) return nullptr;
  Slot& s = it->second[c->_hookSlot[hook]];
  return s.c == c ? &s : nullptr;
}

void FramePhases::Remove(Component* c) {
  for (int h = 0; h < HOOK_COUNT; ++h) {
    if (Slot* s = Find(c, h)) {
      *s = {nullptr, false};
      ++_lists[h].holes;
    }
  }
  // Must follow the loop, since Find reads this mask. Once it is cleared, a second Remove finds
  // nothing and cannot count the same holes twice.
  c->_hooks = 0;
}

void FramePhases::SetLive(Component* c, bool live) {
  for (int h = 0; h < HOOK_COUNT; ++h)
    if (Slot* s = Find(c, h)) s->live = live;
}

size_t FramePhases::Listed(Hook hook) const {
  const List& list = _lists[static_cast<int>(hook)];
  size_t n = 0;
  for (const auto& [order, slots] : list.byOrder) n += slots.size();
  return n - list.holes;
}

void FramePhases::Compact(List& list) {
  // Recovers the hook number from the list's place in the array, so `list` must be an element of
  // `_lists`.
  int h = static_cast<int>(&list - _lists);
  for (auto& [order, slots] : list.byOrder) {
    size_t keep = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
      if (!slots[i].c) continue;
      // With slots A, blank, B, the index stored in B goes from 2 to 1.
      slots[i].c->_hookSlot[h] = static_cast<uint32_t>(keep);
      slots[keep++] = slots[i];
    }
    slots.resize(keep);
  }
  list.holes = 0;
}

void FramePhases::CompactAll() {
  for (List& list : _lists)
    if (list.holes > 0) Compact(list);
}

}  // namespace platform
