#pragma once
// The components each per-frame hook calls, kept per hook: a component is
// listed for OnPhysicsStep, OnFrameUpdate and OnAfterUpdate only if its
// class overrides that hook (Component::HooksOf), so a component without a
// physics-step hook costs nothing in a physics step. Beside each entry sits
// whether it runs (active-and-enabled and started), so a phase reads one
// contiguous list and touches only the components it calls.
//
// Order: ascending execution order, ties in creation order (components are
// added in creation order). Removing blanks a slot; blanks are compacted at
// the start of a phase, never during one. A phase walks each list by index
// up to the length it had when the phase reached it, so components added by
// the hooks it calls wait for the next phase (they have not started yet).

#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/Component.h"

namespace platform {

class FramePhases {
 public:
  /// Lists a newly attached component for the hooks its class implements.
  void Add(Component* c);
  /// Unlists it (its slots are blanked).
  void Remove(Component* c);
  /// Whether its hooks run: active-and-enabled and started.
  void SetLive(Component* c, bool live);
  /// Components listed for a hook (live or not), for tests and statistics.
  size_t Listed(Hook hook) const;

  /// Calls `call(c)` for every live component listed for `hook`, in order.
  template <class F>
  void Run(Hook hook, F&& call) {
    List& list = _lists[static_cast<int>(hook)];
    if (list.holes > 0) Compact(list);
    for (auto& [order, slots] : list.byOrder) {
      for (size_t i = 0, n = slots.size(); i < n; ++i) {
        if (!slots[i].live) continue;
        call(slots[i].c);
      }
    }
  }
  /// Drops blank slots of every list (outside phases).
  void CompactAll();

 private:
  struct Slot {
    Component* c;
    bool live;
  };
  struct List {
    std::map<int, std::vector<Slot>> byOrder;
    size_t holes = 0;
  };
  Slot* Find(Component* c, int hook);
  void Compact(List& list);

  List _lists[HOOK_COUNT];
};

}  // namespace platform
