/*
 * Exercises the attachment tree on small hand-drawn trees, one very deep chain and a long random
 * mix of operations. Forest owns the nodes and their names, Recorder collects the listener's
 * reports by name, and CheckTree recounts a whole tree and compares the result with the counts its
 * root keeps. Each small test builds its tree with Absorb calls that have no listener, then passes
 * a fresh Recorder to the operation under test, so the recorded lists hold that operation's
 * reports alone.
 */
#include "game/gameplay/AttachmentTree.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <vector>

using zarnock::AttachmentListener;
using zarnock::AttachmentNode;

namespace {

/// Records what the operations report, by node name.
struct Recorder : AttachmentListener {
  std::vector<std::string> attached, brokenOff, changed;
  // The owner must point at a std::string, as Forest arranges. A node with a null owner cannot
  // pass through here, nor through ChildNames, CheckTree or any call given a Recorder; the deep
  // chain below has such nodes and uses none of these.
  static std::string Name(const AttachmentNode& n) { return *static_cast<const std::string*>(n.Owner()); }
  void OnAttached(AttachmentNode& n) override { attached.push_back(Name(n)); }
  void OnBrokenOff(AttachmentNode& n) override { brokenOff.push_back(Name(n)); }
  void OnTreeChanged(AttachmentNode& root) override { changed.push_back(Name(root)); }
};

/// Nodes named by one letter each; upper case are TNT.
struct Forest {
  // Each node keeps a raw pointer to its name, so the strings live on the heap and stay put while
  // this vector grows. Declared before the nodes, the names are also destroyed after them.
  std::vector<std::unique_ptr<std::string>> names;
  std::vector<std::unique_ptr<AttachmentNode>> nodes;

  AttachmentNode& Add(const std::string& name) {
    names.push_back(std::make_unique<std::string>(name));
    // The cast matters because isupper is undefined for negative char values.
    bool tnt = !name.empty() && std::isupper(static_cast<unsigned char>(name[0]));
    nodes.push_back(std::make_unique<AttachmentNode>(names.back().get(), tnt));
    return *nodes.back();
  }
};

std::vector<std::string> ChildNames(const AttachmentNode& n) {
  std::vector<std::string> out;
  for (const AttachmentNode* c : n.Children()) out.push_back(Recorder::Name(*c));
  return out;
}

/// Checks every link of the tree below `node` and returns its nodes and TNT
/// nodes, `node` included.
std::pair<int, int> CheckSubtree(const AttachmentNode& node, const AttachmentNode* root) {
  // The same root is handed down the whole recursion, so a node deep in a moved branch that still
  // answers with its former root is caught here.
  EXPECT_EQ(node.Root(), root) << Recorder::Name(node);
  std::pair<int, int> counts{1, node.IsTNT() ? 1 : 0};
  for (const AttachmentNode* c : node.Children()) {
    EXPECT_EQ(c->Parent(), &node) << Recorder::Name(*c);
    auto sub = CheckSubtree(*c, root);
    counts.first += sub.first;
    counts.second += sub.second;
  }
  return counts;
}

// The counts a root keeps leave out the root itself, while CheckSubtree includes it, hence the
// subtractions. For x{k{L, r{m}}} the walk returns 5 nodes and 1 TNT, and the root must report 4
// and 1. ASSERT_TRUE leaves only this helper; the calling test goes on.
void CheckTree(const AttachmentNode& root) {
  ASSERT_TRUE(root.IsRoot());
  auto [nodes, tnts] = CheckSubtree(root, &root);
  EXPECT_EQ(root.TreeDescendants(), nodes - 1) << Recorder::Name(root);
  EXPECT_EQ(root.TreeTNTs(), tnts - (root.IsTNT() ? 1 : 0)) << Recorder::Name(root);
}

}  // namespace

// x touches k of the free tree r{k{L}, m}: the tree hangs from k, the path
// from k to r reversed, r after k's own children.
TEST(AttachmentTree, AbsorbReRootsAtTheTouchedNodeAndReportsOnce) {
  Forest f;
  AttachmentNode& x = f.Add("x");
  AttachmentNode& r = f.Add("r");
  AttachmentNode& k = f.Add("k");
  AttachmentNode& l = f.Add("L");
  AttachmentNode& m = f.Add("m");
  r.Absorb(k);
  r.Absorb(m);
  k.Absorb(l);
  ASSERT_EQ(ChildNames(r), (std::vector<std::string>{"k", "m"}));
  ASSERT_EQ(r.TreeDescendants(), 3);

  Recorder rec;
  // k moves from r to x, and r, a root until now, gets k as its parent. L and m keep their
  // parents, so they are not reported although their root changes.
  x.Absorb(k, &rec);
  EXPECT_EQ(ChildNames(x), (std::vector<std::string>{"k"}));
  EXPECT_EQ(ChildNames(k), (std::vector<std::string>{"L", "r"}));
  EXPECT_EQ(ChildNames(r), (std::vector<std::string>{"m"}));
  EXPECT_EQ(x.TreeDescendants(), 4);
  EXPECT_EQ(x.TreeTNTs(), 1);
  CheckTree(x);
  EXPECT_EQ(rec.attached, (std::vector<std::string>{"k", "r"})) << "only nodes whose parent changed";
  EXPECT_EQ(rec.changed, (std::vector<std::string>{"x"}));

  Recorder again;
  // After the absorb above, m, L and x share one tree, so neither call may move a link, whether it
  // starts from an inner node or from the root.
  m.Absorb(l, &again);
  x.Absorb(m, &again);
  EXPECT_TRUE(again.attached.empty() && again.changed.empty()) << "nodes of one tree do nothing";
  EXPECT_EQ(x.TreeDescendants(), 4);
}

TEST(AttachmentTree, BreakOffLeavesEachChildBranchATreeOfItsOwn) {
  Forest f;
  AttachmentNode& s = f.Add("s");
  AttachmentNode& a = f.Add("a");
  AttachmentNode& b = f.Add("B");
  AttachmentNode& c = f.Add("c");
  AttachmentNode& d = f.Add("D");
  AttachmentNode& e = f.Add("e");
  s.Absorb(a);
  a.Absorb(b);
  b.Absorb(c);
  b.Absorb(d);
  a.Absorb(e);
  // The tree is now s{a{B{c, D}, e}}: five nodes below s, of which B and D are TNT.
  ASSERT_EQ(s.TreeDescendants(), 5);
  ASSERT_EQ(s.TreeTNTs(), 2);

  Recorder rec;
  // B leaves alone, and c and D become roots. The tree of s loses all three, 5 - 3 = 2, keeping a
  // and e. The pieces are reported as broken off, B itself is not, and the old root is reported as
  // changed once.
  b.BreakOff(&rec);
  EXPECT_TRUE(b.IsAlone());
  EXPECT_EQ(b.Root(), &b);
  EXPECT_EQ(ChildNames(a), (std::vector<std::string>{"e"}));
  EXPECT_EQ(s.TreeDescendants(), 2);
  EXPECT_EQ(s.TreeTNTs(), 0);
  for (AttachmentNode* piece : {&c, &d}) {
    EXPECT_TRUE(piece->IsRoot());
    CheckTree(*piece);
  }
  EXPECT_EQ(d.TreeTNTs(), 0) << "a root's own TNT is not among its descendants";
  CheckTree(s);
  EXPECT_EQ(rec.brokenOff, (std::vector<std::string>{"c", "D"}));
  EXPECT_EQ(rec.changed, (std::vector<std::string>{"s"}));

  // A root breaking off leaves its children as trees and the counts at 0.
  Recorder rootRec;
  // What is left is s{a{e}}, so a becomes a root with e as its one descendant.
  s.BreakOff(&rootRec);
  EXPECT_TRUE(s.IsAlone());
  EXPECT_EQ(s.TreeDescendants(), 0);
  CheckTree(a);
  EXPECT_EQ(a.TreeDescendants(), 1);
  EXPECT_EQ(rootRec.brokenOff, (std::vector<std::string>{"a"}));

  Recorder lone;
  // B has been alone since the first break, so there is nothing to report.
  b.BreakOff(&lone);
  EXPECT_TRUE(lone.brokenOff.empty() && lone.changed.empty());
}

TEST(AttachmentTree, RemoveTakesTheWholeSubtreeOutAndADestroyedNodeToo) {
  Forest f;
  AttachmentNode& s = f.Add("s");
  AttachmentNode& a = f.Add("A");
  AttachmentNode& b = f.Add("b");
  AttachmentNode& c = f.Add("C");
  AttachmentNode& d = f.Add("d");
  s.Absorb(a);
  a.Absorb(b);
  b.Absorb(c);
  s.Absorb(d);

  Recorder rec;
  // The tree is s{A{b{C}}, d}. Unlike BreakOff, which lets each child keep its branch, Remove
  // takes the branch apart: A, b and C each end up alone, and s keeps only d.
  a.Remove(&rec);
  EXPECT_EQ(s.TreeDescendants(), 1);
  EXPECT_EQ(s.TreeTNTs(), 0);
  EXPECT_EQ(ChildNames(s), (std::vector<std::string>{"d"}));
  for (AttachmentNode* n : {&a, &b, &c}) EXPECT_TRUE(n->IsAlone() && n->Root() == n);
  EXPECT_EQ(rec.changed, (std::vector<std::string>{"s"}));
  EXPECT_TRUE(rec.brokenOff.empty());

  // A node that goes away while attached leaves its tree as Remove does.
  {
    // The closing brace destroys this node while it hangs from d. Its destructor has to unlink it,
    // or d would be left with a dangling child pointer. It borrows the name of s, which outlives
    // it.
    AttachmentNode doomed(f.names.front().get());
    d.Absorb(doomed);
    ASSERT_EQ(s.TreeDescendants(), 2);
  }
  EXPECT_EQ(s.TreeDescendants(), 1);
  EXPECT_TRUE(d.Children().empty());
  CheckTree(s);
}

// A chain absorbed at its deepest node turns round completely; the walk has
// no recursion to run out of.
TEST(AttachmentTree, AVeryDeepChainAbsorbedAtItsEndIsReversed) {
  constexpr int N = 100000;
  std::vector<std::unique_ptr<AttachmentNode>> chain;
  // Every tenth node from index 0 is TNT, 10000 in all. The first is the root of the chain and so
  // not counted there, but it is a descendant once the chain hangs from the absorber, which makes
  // the total exactly N / 10.
  for (int i = 0; i < N; ++i) chain.push_back(std::make_unique<AttachmentNode>(nullptr, i % 10 == 0));
  for (int i = 1; i < N; ++i) chain[i - 1]->Absorb(*chain[i]);
  ASSERT_EQ(chain[0]->TreeDescendants(), N - 1);
  AttachmentNode absorber;
  absorber.Absorb(*chain.back());
  EXPECT_EQ(absorber.TreeDescendants(), N);
  EXPECT_EQ(absorber.TreeTNTs(), N / 10);
  EXPECT_EQ(chain.back()->Parent(), &absorber);
  bool reversed = true;
  // Node 0 must now hang from node 1, node 1 from node 2, and so on. One flag gathers the result,
  // so a broken chain gives one failure instead of up to 99999.
  for (int i = 0; i + 1 < N; ++i) reversed &= chain[i]->Parent() == chain[i + 1].get() && chain[i]->Root() == &absorber;
  EXPECT_TRUE(reversed);
}

// Any mix of the operations keeps every link and count right.
TEST(AttachmentTree, RandomOperationsKeepLinksAndCountsRight) {
  Forest f;
  // Twelve of the 60 nodes are TNT. Names repeat, for example indexes 26 and 52 are both "a", so a
  // name in a failure message may fit several nodes.
  for (int i = 0; i < 60; ++i) f.Add(std::string(1, static_cast<char>(i % 5 == 0 ? 'A' + i % 26 : 'a' + i % 26)));
  // The fixed seed gives the same run each time with one standard library; the distribution's
  // mapping may differ between libraries.
  std::mt19937 rng(7);
  std::uniform_int_distribution<size_t> pick(0, f.nodes.size() - 1);
  for (int op = 0; op < 3000; ++op) {
    AttachmentNode& a = *f.nodes[pick(rng)];
    AttachmentNode& b = *f.nodes[pick(rng)];
    Recorder rec;
    // Seven rolls in ten absorb, two break off and one removes, so trees get a chance to grow
    // between the cuts. Both picks can be the same node.
    int roll = static_cast<int>(rng() % 10);
    if (roll < 7) {
      // Read before the absorb, since afterwards the two are in one tree either way.
      const bool same = a.InSameTree(b);
      a.Absorb(b, &rec);
      EXPECT_EQ(rec.changed.size(), same ? 0u : 1u);
      if (!same) {
        EXPECT_EQ(rec.attached.front(), Recorder::Name(b));
      }
    } else if (roll < 9) {
      a.BreakOff(&rec);
      // No report is fine too: a node that is already alone changes nothing.
      EXPECT_LE(rec.changed.size(), 1u);
    } else {
      a.Remove(&rec);
      EXPECT_LE(rec.changed.size(), 1u);
    }
    for (const auto& n : f.nodes)
      if (n->IsRoot()) CheckTree(*n);
    // Stops at the first bad operation, so the number names the one that broke the tree and not a
    // later consequence.
    if (::testing::Test::HasFailure()) FAIL() << "after operation " << op;
  }
}
