/*
 * Moves nodes between trees by rewriting parent and child links first, then walking the moved
 * nodes to give them their new root. Each operation saves the old root before touching a link,
 * because the counts to correct live there. The walks use one shared stack in place of recursion,
 * so a long chain cannot exhaust the call stack. Listeners are called last, when links, roots and
 * counts agree again.
 */
#include "game/gameplay/AttachmentTree.h"

#include <algorithm>

namespace zarnock {

namespace {
/// The walk's stack, kept between operations (the game runs on one thread,
/// and nothing a walk calls can start another).
std::vector<AttachmentNode*>& WalkStack() {
  // Clearing keeps the capacity, so later walks seldom allocate. It also means that a second call
  // empties the stack of a walk still in progress.
  thread_local std::vector<AttachmentNode*> stack;
  stack.clear();
  return stack;
}
}  // namespace

// Nodes below a destroyed one live on as lone roots, so no neighbour keeps a pointer to it.
AttachmentNode::~AttachmentNode() { Remove(nullptr); }

void AttachmentNode::SetTNT(bool isTNT) {
  if (IsAlone()) _isTNT = isTNT;
}

// Needs a parent, and leaves _parent set: callers still read or reset it afterwards.
void AttachmentNode::Unlink() {
  auto& siblings = _parent->_children;
  auto it = std::find(siblings.begin(), siblings.end(), this);
  if (it != siblings.end()) siblings.erase(it);
}

// Adds to nodes and tnts, so callers pass them in as zero. The counts stored on the nodes are left
// to the caller.
void AttachmentNode::Reroot(AttachmentNode& top, AttachmentNode* root, int& nodes, int& tnts) {
  std::vector<AttachmentNode*>& stack = WalkStack();
  stack.push_back(&top);
  while (!stack.empty()) {
    AttachmentNode* n = stack.back();
    stack.pop_back();
    n->_root = root;
    ++nodes;
    if (n->_isTNT) ++tnts;
    stack.insert(stack.end(), n->_children.begin(), n->_children.end());
  }
}

void AttachmentNode::Absorb(AttachmentNode& touched, AttachmentListener* listener) {
  if (InSameTree(touched)) return;
  AttachmentNode* root = _root;
  AttachmentNode* oldRoot = touched._root;
  // The old root is missing from its own counts but becomes an ordinary node here, so it is added.
  // A TNT root with 3 descendants, 1 of them TNT, brings 4 nodes and 2 TNTs.
  const int nodes = oldRoot->_descendants + 1;
  const int tnts = oldRoot->_tnts + (oldRoot->_isTNT ? 1 : 0);
  oldRoot->_descendants = 0;
  oldRoot->_tnts = 0;

  // The path from the touched node up to the old root turns round: each node
  // on it hangs from its former child, after that child's own children.
  std::vector<AttachmentNode*> path;
  // With C touched, B its parent and A the old root, the path is C, B, A; afterwards B is the last
  // child of C, and A of B.
  for (AttachmentNode* n = &touched; n; n = n->_parent) path.push_back(n);
  for (size_t j = 1; j < path.size(); ++j) {
    AttachmentNode* below = path[j - 1];
    AttachmentNode* above = path[j];
    below->Unlink();  // from `above`, its parent until now
    below->_children.push_back(above);
  }
  // Parents change only after the loop above, since Unlink finds the list to erase from through
  // the old _parent.
  for (size_t j = 1; j < path.size(); ++j) path[j]->_parent = path[j - 1];
  touched._parent = this;
  _children.push_back(&touched);

  int counted = 0, counted_tnts = 0;
  Reroot(touched, root, counted, counted_tnts);
  root->_descendants += nodes;
  root->_tnts += tnts;

  if (!listener) return;
  for (AttachmentNode* n : path) listener->OnAttached(*n);
  listener->OnTreeChanged(*root);
}

void AttachmentNode::BreakOff(AttachmentListener* listener) {
  AttachmentNode* root = _root;
  const bool changed = _parent || !_children.empty();
  std::vector<AttachmentNode*> pieces;
  // Taking the list out empties this node and keeps the pieces at hand for the listener.
  pieces.swap(_children);
  for (AttachmentNode* piece : pieces) {
    piece->_parent = nullptr;
    int nodes = 0, tnts = 0;
    Reroot(*piece, piece, nodes, tnts);
    // A piece of 3 nodes, 2 of them TNT including its own root, stores 2 and 1, while the tree it
    // left loses 3 and 2.
    piece->_descendants = nodes - 1;
    piece->_tnts = tnts - (piece->_isTNT ? 1 : 0);
    if (root != this) {
      root->_descendants -= nodes;
      root->_tnts -= tnts;
    }
  }
  if (_parent) {
    Unlink();
    _parent = nullptr;
    root->_descendants -= 1;
    if (_isTNT) root->_tnts -= 1;
  }
  _root = this;
  _descendants = 0;
  _tnts = 0;

  if (!listener) return;
  for (AttachmentNode* piece : pieces) listener->OnBrokenOff(*piece);
  if (changed) listener->OnTreeChanged(*root);
}

void AttachmentNode::Remove(AttachmentListener* listener) {
  AttachmentNode* root = _root;
  const bool changed = _parent || !_children.empty();
  if (!changed) return;
  if (_parent) {
    Unlink();
    _parent = nullptr;
  }
  int nodes = 0, tnts = 0;
  std::vector<AttachmentNode*>& stack = WalkStack();
  stack.push_back(this);
  while (!stack.empty()) {
    AttachmentNode* n = stack.back();
    stack.pop_back();
    ++nodes;
    if (n->_isTNT) ++tnts;
    // Children go on the stack before the list is cleared, or the walk would lose them.
    stack.insert(stack.end(), n->_children.begin(), n->_children.end());
    n->_children.clear();
    n->_parent = nullptr;
    n->_root = n;
    n->_descendants = 0;
    n->_tnts = 0;
  }
  // When this node was the root, the walk has already zeroed its counts, and subtracting would
  // make them negative.
  if (root != this) {
    root->_descendants -= nodes;
    root->_tnts -= tnts;
  }
  if (listener) listener->OnTreeChanged(*root);
}

}  // namespace zarnock
