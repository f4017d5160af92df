#pragma once
// The attachment tree of sticky bodies as plain data: nodes with a parent,
// ordered children and a root, and per tree the count of its nodes (and TNT
// nodes) besides the root, kept on the root and nowhere else. No engine in
// here: Sticky adapts contacts and the scene hierarchy to it.
//
// Three operations change trees, each touching every node it affects a
// constant number of times and reporting its result once:
// - Absorb: a node takes in another tree, re-rooted at the node touched; the
//   path from that node up to its old root is reversed, every other branch
//   keeps its shape, and a node's former parent becomes its last child.
// - BreakOff: a node leaves its tree; each of its child branches becomes a
//   tree of its own.
// - Remove: a node and everything below it leave the tree for good (their
//   bodies are going away).

#include <cstdint>
#include <vector>

namespace zarnock {

class AttachmentNode;

/// Told what an operation did, once the whole operation is applied.
class AttachmentListener {
 public:
  virtual ~AttachmentListener() = default;
  /// Absorb: `node` hangs from a new parent (node.Parent()). Called for the
  /// touched node first, then up its old path, in the order a walk from the
  /// touched node re-parents them.
  virtual void OnAttached(AttachmentNode& /*node*/) {}
  /// BreakOff: `piece`, a former child, is the root of a tree of its own.
  virtual void OnBrokenOff(AttachmentNode& /*piece*/) {}
  /// Once per operation that changed a tree, with that tree's root (for
  /// Absorb the absorbing tree's; for BreakOff and Remove the root of the
  /// tree that lost nodes).
  virtual void OnTreeChanged(AttachmentNode& /*root*/) {}
};

class AttachmentNode {
 public:
  explicit AttachmentNode(void* owner = nullptr, bool isTNT = false) : _owner(owner), _isTNT(isTNT) {}
  /// Leaves its tree as Remove does, telling nobody.
  ~AttachmentNode();
  AttachmentNode(const AttachmentNode&) = delete;
  AttachmentNode& operator=(const AttachmentNode&) = delete;

  /// What the node stands for (set by whoever made it).
  void* Owner() const { return _owner; }
  void SetOwner(void* owner) { _owner = owner; }
  bool IsTNT() const { return _isTNT; }
  /// Only while the node is alone in its tree (the counts depend on it).
  void SetTNT(bool isTNT);

  AttachmentNode* Parent() const { return _parent; }
  /// The root of this node's tree; the node itself when it is a root.
  AttachmentNode* Root() const { return _root; }
  bool IsRoot() const { return _parent == nullptr; }
  bool IsAlone() const { return !_parent && _children.empty(); }
  /// Direct children, in the order they were attached.
  const std::vector<AttachmentNode*>& Children() const { return _children; }
  bool HasChildren() const { return !_children.empty(); }
  bool InSameTree(const AttachmentNode& other) const { return _root == other._root; }

  /// Nodes of this node's tree besides its root.
  int TreeDescendants() const { return _root->_descendants; }
  /// TNT nodes of this node's tree besides its root.
  int TreeTNTs() const { return _root->_tnts; }

  /// Takes `touched`'s tree into this node's tree: `touched` becomes this
  /// node's last child and the root of the absorbed nodes. Does nothing when
  /// both are in one tree.
  void Absorb(AttachmentNode& touched, AttachmentListener* listener = nullptr);
  /// This node leaves its tree alone; each child branch becomes a tree of
  /// its own, in the order of the children.
  void BreakOff(AttachmentListener* listener = nullptr);
  /// This node and its subtree leave the tree; every one of them is left
  /// alone.
  void Remove(AttachmentListener* listener = nullptr);

 private:
  /// Makes `top` the root of every node below it (and of itself), and
  /// returns the nodes and TNT nodes counted, `top` included.
  static void Reroot(AttachmentNode& top, AttachmentNode* root, int& nodes, int& tnts);
  /// Detaches this node from its parent's list (not the counts).
  void Unlink();

  void* _owner;
  AttachmentNode* _parent = nullptr;
  AttachmentNode* _root = this;
  std::vector<AttachmentNode*> _children;
  int _descendants = 0;  // on a root: nodes of the tree besides the root
  int _tnts = 0;         // on a root: TNT nodes of the tree besides the root
  bool _isTNT;
};

}  // namespace zarnock
