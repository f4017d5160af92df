#pragma once
// Re-parenting many objects as one change.

#include <span>

namespace platform {

class Engine;
class Object;

/// Re-parents many objects as one change (re-rooting a tree, absorbing one
/// into another). While an edit is open, SetParent moves objects and keeps
/// their world poses at once, but the hooks wait: when the outermost edit
/// closes, activation changes are carried out, every object of a moved
/// subtree hears OnParentChanged once, and every parent that gained or lost
/// children hears OnChildrenChanged once. So re-rooting an n-node tree
/// costs each node a constant number of visits, however the moves nest.
class HierarchyEdit {
 public:
  struct Move {
    Object* object;
    Object* parent;  // nullptr: to the top
  };

  HierarchyEdit();
  ~HierarchyEdit();
  HierarchyEdit(const HierarchyEdit&) = delete;
  HierarchyEdit& operator=(const HierarchyEdit&) = delete;

  /// Carries out the moves in order, each keeping its object's world pose.
  /// A long list is scattered memory (re-rooting a clump walks a path of
  /// it): what a move reads of its object (the object, its children, its
  /// watcher) is asked for a few moves ahead.
  void Apply(std::span<const Move> moves);

 private:
  Engine* _engine;
};

}  // namespace platform
