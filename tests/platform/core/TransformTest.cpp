// Cached world transforms: whatever changes above an object, its world
// values equal the ones composed afresh along the parent chain.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "platform/core/HierarchyEdit.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

using namespace platform;
using testing_support::TestEngine;

namespace {

struct Pose {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};

// The world pose composed from the local values alone, with the same
// arithmetic the engine promises (parent's point transform, rotation
// product, scale product).
Pose Composed(const Object* o) {
  if (!o->Parent()) return {o->LocalPosition(), o->LocalRotation(), o->LocalScale()};
  Pose p = Composed(o->Parent());
  return {p.position + p.rotation * Vec3::Scale(p.scale, o->LocalPosition()), p.rotation * o->LocalRotation(),
          Vec3::Scale(p.scale, o->LocalScale())};
}

void ExpectFresh(const std::vector<Object*>& all, const std::string& step) {
  for (Object* o : all) {
    Pose want = Composed(o);
    Vec3 p = o->Position();
    Quat q = o->Rotation();
    Vec3 s = o->WorldScale();
    SCOPED_TRACE(step + ": " + o->Name());
    EXPECT_EQ(p.x, want.position.x);
    EXPECT_EQ(p.y, want.position.y);
    EXPECT_EQ(p.z, want.position.z);
    EXPECT_EQ(q.x, want.rotation.x);
    EXPECT_EQ(q.y, want.rotation.y);
    EXPECT_EQ(q.z, want.rotation.z);
    EXPECT_EQ(q.w, want.rotation.w);
    EXPECT_EQ(s.x, want.scale.x);
    EXPECT_EQ(s.y, want.scale.y);
  }
}

}  // namespace

TEST(Transform, CachedWorldValuesFollowEveryChangeAboveThem) {
  TestEngine t;
  Object* a = Object::Create("a");
  Object* b = Object::Create("b");
  Object* c = Object::Create("c");
  Object* d = Object::Create("d");
  Object* e = Object::Create("e");
  b->SetParent(a, false);
  c->SetParent(b, false);
  d->SetParent(b, false);
  e->SetLocalPosition({-3, 1, 0});
  std::vector<Object*> all{a, b, c, d, e};
  a->SetLocalPosition({1, 2, 0});
  b->SetLocalPosition({0.5f, -1, 0});
  c->SetLocalPosition({2, 0, 0});
  d->SetLocalRotation(Quat::Euler(0, 0, 30));
  ExpectFresh(all, "built");

  // Each change is read on a different node first, so stale caches of
  // nodes not read in between are exercised too.
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"root moved", [&] { a->SetPosition({5, -2, 0}); }},
      {"middle turned", [&] { b->SetLocalRotation(Quat::Euler(0, 0, 75)); }},
      {"root scaled", [&] { a->SetLocalScale({2, 0.5f, 1}); }},
      {"leaf placed in world", [&] { c->SetPosition({-1, 4, 0}); }},
      {"leaf turned in world", [&] { d->SetRotation(Quat::Euler(0, 0, -40)); }},
      {"subtree moved under another root, pose kept", [&] { b->SetParent(e); }},
      {"new root turned", [&] { e->SetRotation(Quat::Euler(0, 0, 120)); }},
      {"leaf re-parented without keeping its pose", [&] { c->SetParent(a, false); }},
      {"old root moved (no longer above b)", [&] { a->SetLocalPosition({9, 9, 0}); }},
      {"subtree detached to the top", [&] { b->SetParent(nullptr); }},
      {"two changes before a read", [&] { e->SetLocalPosition({0, 0, 1}); b->SetLocalScale({3, 3, 1}); }},
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    changes[i].second();
    (void)all[i % all.size()]->Position();
    ExpectFresh(all, changes[i].first);
  }
}

TEST(Transform, ADeepChainIsComposedOnceAndItsStampChangesOnlyWithIt) {
  TestEngine t;
  // Deep enough to break any recursion on the machine stack.
  constexpr int DEPTH = 20000;
  std::vector<Object*> chain{Object::Create("0")};
  for (int i = 1; i < DEPTH; ++i) {
    Object* o = Object::Create(std::to_string(i));
    o->SetParent(chain.back(), false);
    o->SetLocalPosition({1, 0, 0});
    chain.push_back(o);
  }
  Object* leaf = chain.back();
  EXPECT_FLOAT_EQ(leaf->Position().x, DEPTH - 1.0f);
  uint32_t stamp = leaf->WorldStamp();
  EXPECT_EQ(leaf->WorldStamp(), stamp) << "nothing changed";
  chain[DEPTH / 2]->SetLocalPosition({0, 0, 0});  // turns 1 unit into 0
  EXPECT_NE(leaf->WorldStamp(), stamp);
  EXPECT_FLOAT_EQ(leaf->Position().x, DEPTH - 2.0f);
  chain[0]->SetRotation(Quat::Euler(0, 0, 90));
  EXPECT_NEAR(leaf->Position().y, DEPTH - 2.0f, 1e-2);
  EXPECT_NEAR(leaf->Position().x, 0, 1e-2);
  // A change beside the chain leaves it alone.
  stamp = leaf->WorldStamp();
  Object::Create("aside")->SetPosition({3, 3, 0});
  EXPECT_EQ(leaf->WorldStamp(), stamp);
}

namespace {
// Counts the hierarchy hooks it hears.
class HierarchyCounter : public Component {
 public:
  int parentChanged = 0, childrenChanged = 0, disabled = 0;
  static void Describe(TypeBuilder<HierarchyCounter>&) {}

 protected:
  void OnParentChanged() override { ++parentChanged; }
  void OnChildrenChanged() override { ++childrenChanged; }
  void OnDisabled() override { ++disabled; }
};
ZK_COMPONENT(HierarchyCounter, "HierarchyCounter");
}  // namespace

TEST(Transform, ReRootingAChainInOneEditTellsEachNodeOnceAndKeepsWorldPoses) {
  TestEngine t;
  constexpr int N = 300;
  Object* clump = Object::Create("clump");
  clump->SetPosition({-4, 2, 0});
  auto* clumpCounter = clump->Add<HierarchyCounter>();
  std::vector<Object*> chain;
  std::vector<HierarchyCounter*> counters;
  for (int i = 0; i < N; ++i) {
    Object* o = Object::Create(std::to_string(i));
    counters.push_back(o->Add<HierarchyCounter>());
    if (i > 0) o->SetParent(chain.back(), false);
    o->SetLocalPosition({0.5f, 0.1f * static_cast<float>(i % 7), 0});
    o->SetLocalRotation(Quat::Euler(0, 0, 3.0f * static_cast<float>(i % 5)));
    chain.push_back(o);
  }
  std::vector<Vec3> before;
  for (Object* o : chain) before.push_back(o->Position());
  for (auto* c : counters) c->parentChanged = c->childrenChanged = 0;
  {
    HierarchyEdit edit;
    // Absorbed at its deepest node: the chain hangs from the clump reversed.
    chain.back()->SetParent(clump);
    for (int i = N - 2; i >= 0; --i) chain[i]->SetParent(chain[i + 1]);
    EXPECT_EQ(counters[0]->parentChanged + clumpCounter->childrenChanged, 0) << "hooks wait for the end of the edit";
  }
  EXPECT_EQ(chain.back()->Parent(), clump);
  EXPECT_EQ(chain[0]->Parent(), chain[1]);
  EXPECT_EQ(clumpCounter->childrenChanged, 1);
  for (int i = 0; i < N; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(counters[i]->parentChanged, 1);
    EXPECT_EQ(counters[i]->childrenChanged, 1);  // every node lost and gained a child (n0 only gained)
    EXPECT_NEAR(chain[i]->Position().x, before[i].x, 2e-3);
    EXPECT_NEAR(chain[i]->Position().y, before[i].y, 2e-3);
  }
}

TEST(Transform, AnEditAppliesActivationChangesWhenItCloses) {
  TestEngine t;
  Object* hidden = Object::Create("hidden");
  hidden->SetActive(false);
  Object* a = Object::Create("a");
  auto* counter = a->Add<HierarchyCounter>();
  {
    HierarchyEdit outer;
    {
      HierarchyEdit inner;
      a->SetParent(hidden);
    }
    EXPECT_TRUE(counter->IsActive()) << "nested edits close with the outermost";
  }
  EXPECT_FALSE(a->ActiveInTree());
  EXPECT_EQ(counter->disabled, 1);
  EXPECT_EQ(counter->parentChanged, 1);
}

// The edit keeps plain pointers to what it moved: one destroyed before the
// edit closes is forgotten, and only the survivors hear of their moves.
TEST(Transform, AnObjectDestroyedInsideAnEditIsLeftOutWhenItCloses) {
  TestEngine t;
  Object* parent = Object::Create("parent");
  auto* parentCounter = parent->Add<HierarchyCounter>();
  Object* doomed = Object::Create("doomed");
  doomed->Add<HierarchyCounter>();
  Object* kept = Object::Create("kept");
  auto* keptCounter = kept->Add<HierarchyCounter>();
  Ref<Object> doomedRef(doomed);
  {
    HierarchyEdit edit;
    doomed->SetParent(parent);
    kept->SetParent(doomed);
    kept->SetParent(parent);
    Object::Destroy(doomed);
    t.Frame();  // its destruction point frees it while the edit is open
    EXPECT_FALSE(doomedRef);
  }
  EXPECT_EQ(keptCounter->parentChanged, 1);
  EXPECT_EQ(parentCounter->childrenChanged, 2);  // the destruction, then the edit
  EXPECT_EQ(parent->ChildCount(), 1u);
}

namespace {
class Deaf : public Component {
 public:
  static void Describe(TypeBuilder<Deaf>&) {}
};
ZK_COMPONENT(Deaf, "Deaf");
}  // namespace

// Only the components that implement the hook are looked at: which ones is
// kept per object, and stays right when a component before them goes.
TEST(Transform, ReParentingReachesTheListenersAmongOtherComponentsAfterOneIsRemoved) {
  TestEngine t;
  Object* top = Object::Create("top");
  Object* o = Object::Create("o");
  Component* first = o->Add<Deaf>();
  auto* a = o->Add<HierarchyCounter>();
  o->Add<Deaf>();
  auto* b = o->Add<HierarchyCounter>();
  Object* below = Object::Create("below");
  below->SetParent(o);
  below->Add<Deaf>();
  auto* c = below->Add<HierarchyCounter>();
  o->SetParent(top);
  EXPECT_EQ(a->parentChanged + b->parentChanged + c->parentChanged, 3);
  Object::Destroy(first);
  t.Frame();
  {
    HierarchyEdit edit;
    o->SetParent(nullptr);
  }
  EXPECT_EQ(a->parentChanged, 2);
  EXPECT_EQ(b->parentChanged, 2);
  EXPECT_EQ(c->parentChanged, 2);
}

// The loop check walks up from the new parent and down the moved subtree in
// step; either way round it refuses exactly the moves that close a loop.
TEST(TransformTest, ReParentingThatWouldCloseALoopIsRefusedWhicheverSideIsSmaller) {
  TestEngine t;
  std::vector<Object*> chain;
  for (int i = 0; i < 40; ++i) {
    const std::string index = std::to_string(i);
    Object* o = Object::Create(std::string("n").append(index));
    if (!chain.empty()) o->SetParent(chain.back());
    Object::Create(std::string("leaf").append(index))->SetParent(o);
    chain.push_back(o);
  }
  Object* loose = Object::Create("loose");
  struct Case {
    Object* moved;
    Object* parent;
    bool refused;
  };
  const Case cases[] = {
      {chain[0], chain[39], true},   // deep parent, big subtree
      {chain[30], chain[35], true},  // shallow subtree below the parent's way up
      {chain[5], chain[5]->Child(0), true},
      {chain[39], loose, false},
      {loose, chain[20], false},
      {chain[10], chain[2], false},  // up the chain: no loop
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moved->Name() + " under " + c.parent->Name());
    const int before = t.Problems();
    Object* oldParent = c.moved->Parent();
    c.moved->SetParent(c.parent);
    EXPECT_EQ(c.moved->Parent(), c.refused ? oldParent : c.parent);
    EXPECT_EQ(t.Problems() - before, c.refused ? 1 : 0);
  }
}
