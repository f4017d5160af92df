// Lifecycle, execution order, destruction points, references, scenes, quit.

#include "platform/core/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "Recorder.h"
#include "TestEngine.h"
#include "platform/core/LoadHooks.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"

using namespace platform;
using testing_support::EarlyRecorder;
using testing_support::LateRecorder;
using testing_support::Recorder;
using testing_support::TestEngine;
using Journal = std::vector<std::string>;

namespace {

// Runs engines frame by frame and checks what happened, and in which order, against a journal of
// "tag:hook" strings. The journal is the Recorder's static list, and the Scripted component below
// writes to it too. A typical test sets up objects, empties the journal with Take, runs frames and
// compares the next Take with the expected entries. Where something has to happen in the middle of
// a hook, small components defined here do it: they destroy, throw, rearrange the tree or note the
// time.
Journal& J() { return Recorder::Journal(); }

// Returns the entries since the last call and empties the journal, so a bare call also serves to
// discard what the setup wrote.
Journal Take() {
  Journal out = J();
  J().clear();
  return out;
}

// The journal outlives any engine. A test's local engine is gone before TearDown runs, so whatever
// its teardown wrote is cleared here and cannot leak into the next test.
struct CoreEngine : ::testing::Test {
  void SetUp() override { J().clear(); }
  void TearDown() override { J().clear(); }
};

// A component that destroys an object from inside its own frame update and
// checks what the world looks like from there.
class Destroyer : public Component {
 public:
  Ref<Object> victim;
  // Noted inside the hook, because by the time the test gets control back the destruction has been
  // carried out.
  bool victimReachableAfterRequest = false;
  static void Describe(TypeBuilder<Destroyer>&) {}

 protected:
  void OnFrameUpdate() override {
    if (Object* v = victim.Get()) {
      Object::Destroy(v);
      // A destroy request leaves the object usable until the next destruction point: the reference
      // still resolves and the name can still be read.
      victimReachableAfterRequest = victim.Get() != nullptr && v->Name() == "victim";
      // Later frames then find no victim, so the request is made once.
      victim = nullptr;
    }
  }
};
ZK_COMPONENT(Destroyer, "Destroyer");

}  // namespace

TEST_F(CoreEngine, SceneLoadRunsCreatedAndEnabledInExecutionOrderThenStarts) {
  TestEngine t({.content = "core", .firstScene = "A"});
  t.Frame();
  Journal got = Take();
  // Created and enabled run as a pair for each component. Started is a second pass, so by then all
  // the components of the scene have been created and enabled.
  Journal want = {"early:created", "early:enabled", "mid:created", "mid:enabled", "keeper:created",
                  "keeper:enabled", "late:created",  "late:enabled", "early:started", "mid:started",
                  "keeper:started", "late:started"};
  EXPECT_EQ(got, want);
}

TEST_F(CoreEngine, PhasesRunInExecutionOrderAndPhysicsStepsAtFiftyHertz) {
  TestEngine t;
  Object* o = Object::Create("o");
  // Added in the reverse of their execution order, so the order they were added in cannot produce
  // the expected result.
  auto* late = o->Add<LateRecorder>();
  late->tag = "late";
  // Without recordSteps a Recorder leaves its step, update and after entries out of the journal,
  // as the shorter journals of other tests show.
  late->recordSteps = true;
  auto* early = o->Add<EarlyRecorder>();
  early->tag = "early";
  early->recordSteps = true;
  Take();
  t.Frame();
  // 1/60 s: no physics step yet (0.0167 < 0.02).
  EXPECT_EQ(Take(), (Journal{"early:started", "late:started", "early:update", "late:update", "early:after", "late:after"}));
  int steps = 0;
  // With the frame already run this makes 60 frames of 1/60 s, or 1 s of game time; divided by
  // 0.02 s that is 50 steps.
  for (int i = 0; i < 59; ++i) t.Frame();
  for (const auto& e : Take()) steps += e == "early:step";
  EXPECT_EQ(steps, 50);  // one simulated second

  Time::SetTimeScale(0);
  t.Frames(30);
  for (const auto& e : Take()) EXPECT_NE(e, "early:step");
}

TEST_F(CoreEngine, AddingComponentsAndActivationHooks) {
  TestEngine t;
  Object* o = Object::Create("o");
  auto* r = o->Add<Recorder>();
  r->tag = "r";
  // The tag is still "?" because it is assigned after Add has returned.
  EXPECT_EQ(Take(), (Journal{"?:created", "?:enabled"}));  // both ran before Add returned

  r->SetEnabled(false);
  r->SetEnabled(true);
  o->SetActive(false);
  o->SetActive(true);
  // Toggling the component and toggling its object lead to the same pair of hooks.
  EXPECT_EQ(Take(), (Journal{"r:disabled", "r:enabled", "r:disabled", "r:enabled"}));

  // A component added to an inactive object is created only when it first becomes active.
  Object* sleeping = Object::Create("s");
  sleeping->SetActive(false);
  auto* s = sleeping->Add<Recorder>();
  s->tag = "s";
  EXPECT_TRUE(Take().empty());
  sleeping->SetActive(true);
  EXPECT_EQ(Take(), (Journal{"s:created", "s:enabled"}));

  // A disabled component is still created when its object becomes active.
  Object* p = Object::Create("p");
  p->SetActive(false);
  auto* d = p->Add<Recorder>();
  d->tag = "d";
  // The flag is cleared before the object first becomes active, so created runs without an enabled
  // after it.
  d->SetEnabled(false);
  p->SetActive(true);
  EXPECT_EQ(Take(), (Journal{"d:created"}));
}

TEST_F(CoreEngine, DeactivatingAParentDisablesDescendantsAndReparentingNotifiesBothParents) {
  TestEngine t;
  Object* a = Object::Create("a");
  Object* b = Object::Create("b");
  Object* child = Object::Create("child");
  a->Add<Recorder>()->tag = "a";
  b->Add<Recorder>()->tag = "b";
  child->Add<Recorder>()->tag = "c";
  Take();
  child->SetParent(a);
  // Only the parent hears of the new child; the child stays active throughout, so it gets no hook
  // of its own.
  EXPECT_EQ(Take(), (Journal{"a:children"}));
  child->SetParent(b);
  // A move tells the old parent first, then the new one.
  EXPECT_EQ(Take(), (Journal{"a:children", "b:children"}));
  b->SetActive(false);
  // ActiveInTree takes the ancestors into account, while ActiveFlag is the object's own setting
  // and survives a parent being switched off.
  EXPECT_FALSE(child->ActiveInTree());
  EXPECT_TRUE(child->ActiveFlag());
  EXPECT_EQ(Take(), (Journal{"b:disabled", "c:disabled"}));
  child->SetParent(nullptr);  // detaching to the top re-activates it
  EXPECT_TRUE(child->ActiveInTree());
  // The child is enabled again before its former parent is told that it left.
  EXPECT_EQ(Take(), (Journal{"c:enabled", "b:children"}));
}

TEST_F(CoreEngine, ReparentingKeepsWorldPoseByDefault) {
  TestEngine t;
  Object* parent = Object::Create("parent");
  parent->SetPosition({10, 0, 0});
  parent->SetRotation(Quat::Euler(0, 0, 90));
  parent->SetLocalScale({2, 2, 1});
  Object* o = Object::Create("o");
  o->SetPosition({10, 4, 0});
  o->SetParent(parent);
  EXPECT_NEAR(o->Position().x, 10, 1e-5);
  EXPECT_NEAR(o->Position().y, 4, 1e-5);
  EXPECT_NEAR(o->LocalPosition().x, 2, 1e-5);  // (0,4) rotated by -90 and halved
  EXPECT_NEAR(o->LocalPosition().y, 0, 1e-5);
  EXPECT_NEAR(o->ZAngle(), 0, 1e-4);
  parent->SetRotation(Quat::Euler(0, 0, 180));  // the child turns with its parent
  // The local offset (2,0) doubles to (4,0), turns by 180 degrees to (-4,0) and is added to the
  // parent's 10, which gives 6.
  EXPECT_NEAR(o->Position().x, 6, 1e-5);
  EXPECT_NEAR(o->Position().y, 0, 1e-5);
  o->SetParent(nullptr);
  EXPECT_NEAR(o->Position().x, 6, 1e-5);
  // Under the parent the child had a local angle of -90 to stay at 0; with the parent at 180 that
  // makes 90, which detaching keeps. Its halved local scale returns to 1 in the same way.
  EXPECT_NEAR(o->ZAngle(), 90, 1e-3);
  EXPECT_NEAR(o->LocalScale().x, 1, 1e-5);
}

TEST_F(CoreEngine, DestructionIsCarriedOutAtTheNextDestructionPoint) {
  TestEngine t;
  Object* victim = Object::Create("victim");
  Object* child = Object::Create("victim-child");
  child->SetParent(victim);
  victim->Add<Recorder>()->tag = "v";
  child->Add<Recorder>()->tag = "vc";
  Object* killer = Object::Create("killer");
  auto* d = killer->Add<Destroyer>();
  d->victim = victim;
  // References to the object, to its child and to a component on the child: destroying the root
  // has to clear all three.
  Ref<Object> ref(victim), childRef(child);
  Ref<Recorder> compRef(child->Find<Recorder>());
  Take();
  t.Frame();
  EXPECT_TRUE(d->victimReachableAfterRequest);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(ref == nullptr);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(compRef);
  EXPECT_TRUE(ref.IsSet());  // the plain-reference test still sees it was set
  // The request comes from a frame update, after the starts. The whole tree is disabled first,
  // parent before child, and only then are the destroyed hooks run in the same order.
  EXPECT_EQ(Take(), (Journal{"v:started", "vc:started", "v:disabled", "vc:disabled", "v:destroyed", "vc:destroyed"}));
  EXPECT_EQ(t.engine().FindObject("victim"), nullptr);
}

TEST_F(CoreEngine, DestroyingAChildTellsTheParentAndDelayedDestroyWaitsForGameTime) {
  TestEngine t;
  Object* parent = Object::Create("parent");
  parent->Add<Recorder>()->tag = "p";
  Object* child = Object::Create("child");
  child->SetParent(parent);
  Take();
  Object::Destroy(child);
  t.Frame();
  EXPECT_EQ(parent->ChildCount(), 0u);
  Journal got = Take();
  // Searched for rather than compared whole, because the frame also journals the parent's own
  // start.
  EXPECT_NE(std::find(got.begin(), got.end(), "p:children"), got.end());

  Object* later = Object::Create("later");
  Ref<Object> ref(later);
  Object::Destroy(later, 0.5f);
  t.Frames(29);  // 0.483 s
  EXPECT_TRUE(ref);
  // 31 frames are 0.517 s. Going one frame past the 30 that make exactly 0.5 s keeps rounding from
  // deciding the result.
  t.Frames(2);
  EXPECT_FALSE(ref);

  // A delay is in game seconds: it does not pass at time scale 0.
  Object* frozen = Object::Create("frozen");
  Ref<Object> fref(frozen);
  Object::Destroy(frozen, 0.1f);
  Time::SetTimeScale(0);
  t.Frames(60);
  EXPECT_TRUE(fref);
  Time::SetTimeScale(1);
  // Seven frames are 0.117 s, just over the 0.1 s delay, which starts to pass only now.
  t.Frames(7);
  EXPECT_FALSE(fref);
}

TEST_F(CoreEngine, DestroyingAComponentOnly) {
  TestEngine t;
  Object* o = Object::Create("o");
  auto* r = o->Add<Recorder>();
  r->tag = "r";
  Ref<Recorder> ref(r);
  Take();
  Object::Destroy(r);
  EXPECT_TRUE(ref);
  t.Frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ(o->Find<Recorder>(), nullptr);
  EXPECT_TRUE(o->IsAlive());
  // The component was still alive when the starts ran, so it starts even though its destruction
  // had already been requested.
  EXPECT_EQ(Take(), (Journal{"r:started", "r:disabled", "r:destroyed"}));
}

TEST_F(CoreEngine, SceneLoadDestroysAllButPersistentObjectsAtTheStartOfTheNextFrame) {
  TestEngine t({.content = "core", .firstScene = "A"});
  t.Frame();
  // References rather than pointers, since the checks after the load ask whether the objects still
  // exist.
  Ref<Object> keeper(t.engine().FindObject("Keeper"));
  Ref<Object> late(t.engine().FindObject("Late"));
  Take();
  SceneLoader::Load("B");
  EXPECT_TRUE(late);  // not before the next frame
  t.Frame();
  EXPECT_TRUE(keeper);
  EXPECT_FALSE(late);
  EXPECT_EQ(SceneLoader::ActiveSceneName(), "B");
  Journal got = Take();
  // The sleeper never became active: it is destroyed without hooks.
  for (const auto& e : got) EXPECT_EQ(e.rfind("sleeper", 0), std::string::npos) << e;
  EXPECT_NE(std::find(got.begin(), got.end(), "late:destroyed"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "bee:enabled"), got.end());
  // A persistent object is left out of the unload altogether: it is not even disabled for a
  // moment.
  EXPECT_EQ(std::find(got.begin(), got.end(), "keeper:disabled"), got.end());
}

TEST_F(CoreEngine, ComponentsDestroyedBeforeTheirStartNeverStartAndTheRestStartInOrder) {
  TestEngine t({.content = "core", .firstScene = "A"});
  t.Frame();
  // Queued for their start between frames; the scene load at the start of
  // the next frame destroys the ones in between, before any start runs.
  auto add = [](const std::string& name, bool persistent, bool late) {
    Object* o = Object::Create(name);
    o->SetPersistent(persistent);
    if (late) o->Add<LateRecorder>()->tag = name;
    else o->Add<Recorder>()->tag = name;
  };
  // Queued first but in the late order, so it has to start last. The objects that go are queued
  // before, between and after the kept ones, so removing them must not disturb the order of the
  // rest.
  add("late", true, true);
  for (int i = 0; i < 3; ++i) add("gone" + std::to_string(i), false, false);
  add("kept", true, false);
  add("gone3", false, true);
  // Drops the created and enabled entries; those were written before the tags were set.
  Take();
  SceneLoader::Load("B");
  t.Frame();
  Journal starts;
  for (const auto& e : Take())
    if (e.find(":started") != std::string::npos) starts.push_back(e);
  // Kept was queued before the new scene's bee and starts before it; late follows both because of
  // its execution order.
  EXPECT_EQ(starts, (Journal{"kept:started", "bee:started", "late:started"}));
}

namespace {
// Not a component itself: a second base that a component class can carry beside its component
// base.
struct Marked {
  virtual ~Marked() = default;
  int mark = 7;
};
class MarkedRecorder : public LateRecorder, public Marked {
 public:
  static void Describe(TypeBuilder<MarkedRecorder>& t) { t.Inherit<LateRecorder>(); }
};
ZK_COMPONENT(MarkedRecorder, "MarkedRecorder");
// Every N makes a distinct component class, an easy way to get many types onto one object.
template <int N>
class Filler : public Component {};
// The fold expression adds one Filler for each number in the sequence.
template <int... N>
void AddFillers(Object* o, std::integer_sequence<int, N...>) {
  (o->Add<Filler<N>>(), ...);
}
}  // namespace

TEST_F(CoreEngine, ComponentLookupsFindSubclassesAndSideBasesEveryTime) {
  TestEngine t;
  Object* o = Object::Create("o");
  o->Add<Destroyer>();
  auto* late = o->Add<LateRecorder>();
  auto* marked = o->Add<MarkedRecorder>();
  Object* plain = Object::Create("plain");
  auto* early = plain->Add<EarlyRecorder>();
  // Asked again and again, past the number of classes a lookup remembers.
  for (int round = 0; round < 3; ++round) {
    // A lookup by base class gives the first match in the order of adding, here the LateRecorder,
    // not the MarkedRecorder behind it.
    EXPECT_EQ(o->Find<Recorder>(), late);
    EXPECT_EQ(o->Find<LateRecorder>(), late);
    EXPECT_EQ(o->Find<MarkedRecorder>(), marked);
    // The Marked part lies at a different address from the component base, so the lookup has to
    // adjust the pointer. Comparing with a static_cast and reading the mark of 7 both show that it
    // did.
    Marked* m = o->Find<Marked>();
    ASSERT_EQ(m, static_cast<Marked*>(marked));
    EXPECT_EQ(m->mark, 7);
    EXPECT_EQ(o->Find<EarlyRecorder>(), nullptr);
    // The same questions get different answers on this object, so a remembered result for one
    // component class must not be applied to another.
    EXPECT_EQ(plain->Find<Recorder>(), early);
    EXPECT_EQ(plain->Find<Marked>(), nullptr);
    EXPECT_EQ(plain->Find<LateRecorder>(), nullptr);
    std::vector<Recorder*> all;
    o->FindAll<Recorder>(all);
    EXPECT_EQ(all, (std::vector<Recorder*>{late, marked}));
    // More classes than a lookup remembers pass by.
    Object* other = Object::Create("other");
    AddFillers(other, std::make_integer_sequence<int, 12>());
    // Added behind twelve fillers, so the search has to pass all of them before it finds a match.
    auto* last = other->Add<Recorder>();
    EXPECT_EQ(other->Find<Marked>(), nullptr);
    EXPECT_EQ(other->Find<Recorder>(), last);
  }
}

namespace {
// The int is not a std::exception and has no message to log, while the runtime_error has one; the
// two hooks cover both forms of the log line.
class Thrower : public Component {
 public:
  static void Describe(TypeBuilder<Thrower>&) {}

 protected:
  void OnPhysicsStep() override { throw 42; }
  void OnFrameUpdate() override { throw std::runtime_error("bad frame"); }
};
ZK_COMPONENT(Thrower, "Thrower");
}  // namespace

TEST_F(CoreEngine, AHookThatThrowsIsLoggedAndTheOthersStillRun) {
  TestEngine t;
  Object* o = Object::Create("o");
  o->Add<Thrower>();
  // It sits behind the Thrower on the same object, so its hooks run only if the exceptions are
  // caught one hook at a time.
  auto* after = o->Add<Recorder>();
  after->tag = "after";
  after->recordSteps = true;
  Take();
  t.engine().RunFrame(0.02);  // one physics step and one frame update
  EXPECT_EQ(t.log().Count(LogLevel::Error, "Exception in Thrower.OnFrameUpdate: bad frame"), 1);
  EXPECT_EQ(t.log().Count(LogLevel::Error, "Unknown exception in Thrower.OnPhysicsStep"), 1);
  Journal got = Take();
  EXPECT_NE(std::find(got.begin(), got.end(), "after:step"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "after:update"), got.end());
}

TEST_F(CoreEngine, AsyncSceneLoadReportsDoneAFrameLaterAndUnknownScenesFailClearly) {
  TestEngine t({.content = "core", .firstScene = "A"});
  t.Frame();
  auto op = SceneLoader::LoadAsync("B");
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->IsDone());
  t.Frame();
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(SceneLoader::ActiveSceneName(), "B");

  // An unknown scene gives a null operation and a logged error; nothing is thrown.
  EXPECT_EQ(SceneLoader::LoadAsync("Nowhere"), nullptr);
  EXPECT_EQ(t.log().CountContaining(LogLevel::Error, "Nowhere"), 1);
}

TEST_F(CoreEngine, QuitFiresTheQuittingEventThenTearsEverythingDown) {
  TestEngine t({.content = "core", .firstScene = "A"});
  t.Frame();
  Take();
  bool quitting = false;
  size_t objectsWhenQuitting = 0;
  t.engine().Quitting().Subscribe(Callback::Lambda([&] {
    quitting = true;
    // Counted inside the event, because after the frame there is nothing left to count:
    // subscribers still see the objects alive.
    objectsWhenQuitting = t.engine().ObjectCount();
  }));
  t.engine().RequestQuit();
  t.Frame();
  EXPECT_TRUE(quitting);
  EXPECT_GT(objectsWhenQuitting, 0u);
  EXPECT_EQ(t.engine().ObjectCount(), 0u);
  Journal got = Take();
  // Keeper outlives scene loads, yet quitting takes it down with the usual hooks.
  EXPECT_NE(std::find(got.begin(), got.end(), "keeper:disabled"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "keeper:destroyed"), got.end());
}

namespace {
// Load hooks are plain functions that cannot capture anything, so they report through a global.
std::vector<int> g_hookRuns;
void HookLate() { g_hookRuns.push_back(2); }
void HookEarly() { g_hookRuns.push_back(1); }

// Lets one registered hook pass on the first engine start and fail on the second.
bool g_hookThrows = false;
void HookThatMayThrow() {
  if (g_hookThrows) throw std::runtime_error("no luck");
}
}  // namespace

TEST_F(CoreEngine, LoadHooksRunInOrderOnEveryEngineStart) {
  // The late hook is registered first, so the sequence must come from the numbers, lowest first.
  LoadHooks::Register(50, &HookLate);
  LoadHooks::Register(-50, &HookEarly);
  LoadHooks::Register(0, &HookThatMayThrow, "HookThatMayThrow");
  g_hookRuns.clear();
  { TestEngine t({.content = "core"}); }
  g_hookThrows = true;
  {
    TestEngine t({.content = "core"});  // a failing hook is logged and the rest still run
    EXPECT_EQ(t.log().Count(LogLevel::Error, "Exception in load-time hook HookThatMayThrow: no luck"), 1);
  }
  // Registration outlasts an engine, as the second start shows, so the switch is set back for
  // engines created later.
  g_hookThrows = false;
  // One pair for each of the two engine starts; the hook that throws between the two numbers does
  // not keep the late one from running.
  EXPECT_EQ(g_hookRuns, (std::vector<int>{1, 2, 1, 2}));
}

namespace {

// A component whose hooks run whatever the test gives them.
class Scripted : public Component {
 public:
  std::string tag = "s";
  // Assigned after Add, so they miss the first enabling. onEnabled stays in place for later ones,
  // while the other two are used up by their first call.
  std::function<void(Scripted&)> onEnabled, onDisabled, onDestroyed;
  static void Describe(TypeBuilder<Scripted>&) {}
  // One entry before the wait and one after it, so the journal tells a routine that never began
  // from one that was never resumed.
  Routine NoteAfterAFrame() {
    J().push_back(tag + ":routine");
    co_await NextFrame{};
    J().push_back(tag + ":routine-resumed");
  }

 protected:
  void OnCreated() override { J().push_back(tag + ":created"); }
  void OnEnabled() override {
    J().push_back(tag + ":enabled");
    if (onEnabled) onEnabled(*this);
  }
  void OnDisabled() override {
    J().push_back(tag + ":disabled");
    // The member is emptied before the call, so a callback that disables its component again
    // cannot re-enter itself, and the local copy keeps the function alive while it runs.
    if (auto f = std::exchange(onDisabled, nullptr)) f(*this);
  }
  void OnDestroyed() override {
    J().push_back(tag + ":destroyed");
    if (auto f = std::exchange(onDestroyed, nullptr)) f(*this);
  }
};
ZK_COMPONENT(Scripted, "Scripted");

// The tag is set after Add, so the created and enabled entries of that moment carry the default
// "s".
Scripted* AddScripted(Object* o, std::string tag) {
  auto* s = o->Add<Scripted>();
  s->tag = std::move(tag);
  return s;
}

}  // namespace

TEST_F(CoreEngine, HooksOfADestructionCannotReviveTheDyingTree) {
  TestEngine t;
  Object* victim = Object::Create("victim");
  Object* child = Object::Create("child");
  child->SetParent(victim);
  Scripted* v = AddScripted(victim, "v");
  Scripted* c = AddScripted(child, "c");
  v->onDisabled = [](Scripted& s) {
    // Re-enabling, re-activating, adding a component or starting a routine
    // on an object whose destruction is being carried out does nothing.
    s.SetEnabled(false);
    s.SetEnabled(true);
    s.GetObject()->SetActive(false);
    s.GetObject()->SetActive(true);
    // Add still has to return a component here, since AddScripted writes its tag. If its hooks
    // ran, "s:created" would show up in the journal.
    AddScripted(s.GetObject(), "added");
    EXPECT_FALSE(s.StartRoutine(s.NoteAfterAFrame()));
  };
  // Tries the same from the destroyed hook, the last one to run in this tree.
  c->onDestroyed = [](Scripted& s) {
    s.SetEnabled(false);
    s.SetEnabled(true);
    EXPECT_FALSE(s.StartRoutine(s.NoteAfterAFrame()));
  };
  Ref<Object> victimRef(victim);
  Take();
  Object::Destroy(victim);
  // The first frame carries out the destruction; the second would resume any routine that had
  // managed to reach its NextFrame wait.
  t.Frames(2);
  EXPECT_EQ(Take(), (Journal{"v:disabled", "c:disabled", "v:destroyed", "c:destroyed"}));
  EXPECT_FALSE(victimRef);
}

TEST_F(CoreEngine, ObjectsOfADestructionStayInItAndNothingJoinsIt) {
  TestEngine t;
  Object* victim = Object::Create("victim");
  Object* child = Object::Create("child");
  Object* outsider = Object::Create("outsider");
  child->SetParent(victim);
  AddScripted(child, "c");
  AddScripted(outsider, "o");
  Scripted* v = AddScripted(victim, "v");
  Ref<Object> childRef(child), outsiderRef(outsider);
  // Runs when the whole tree has been disabled but the child has not yet had its destroyed hook,
  // so a child that got away would be missing from the journal.
  v->onDestroyed = [&](Scripted&) {
    child->SetParent(nullptr);    // refused: it is being destroyed
    outsider->SetParent(victim);  // refused: its parent would be
  };
  Take();
  Object::Destroy(victim);
  t.Frame();
  EXPECT_FALSE(childRef);
  ASSERT_TRUE(outsiderRef);
  EXPECT_EQ(outsider->Parent(), nullptr);
  EXPECT_EQ(Take(), (Journal{"v:disabled", "c:disabled", "v:destroyed", "c:destroyed"}));
  // One error for each of the two refused moves.
  EXPECT_EQ(t.log().CountContaining(LogLevel::Error, "being destroyed"), 2);
}

TEST_F(CoreEngine, SceneUnloadAndTeardownSurviveHooksThatRearrangeTheTopLevel) {
  TestEngine t({.content = "core", .firstScene = "A"});
  t.Frame();
  // Unloading the first of these moves the third under the second, which
  // is then destroyed with it, and leaves a new object behind.
  Object* first = Object::Create("first");
  Object* second = Object::Create("second");
  Object* third = Object::Create("third");
  AddScripted(third, "third");
  AddScripted(first, "first")->onDestroyed = [&](Scripted&) {
    third->SetParent(second);
    // Created while the unload is under way; it belongs to the old scene's objects and has to go
    // with them.
    Object::Create("leftover");
  };
  Take();
  SceneLoader::Load("B");
  t.Frame();
  EXPECT_EQ(t.engine().FindObject("leftover"), nullptr);
  EXPECT_EQ(t.engine().FindObject("third"), nullptr);
  // The new scene's own object exists, so the clean-up did not reach past the old scene.
  ASSERT_NE(t.engine().FindObject("Bee"), nullptr);
  Journal got = Take();
  EXPECT_NE(std::find(got.begin(), got.end(), "third:destroyed"), got.end());

  Object* a = Object::Create("a");
  Object* b = Object::Create("b");
  Object* c = Object::Create("c");
  // The same rearrangement during a quit, where the count has to come down to zero with the
  // leftover included.
  AddScripted(a, "a")->onDestroyed = [&](Scripted&) {
    c->SetParent(b);
    Object::Create("leftover");
  };
  t.engine().RequestQuit();
  t.Frame();
  EXPECT_EQ(t.engine().ObjectCount(), 0u);
}

TEST_F(CoreEngine, LookupsAndTeardownKeepCreationOrderAfterDestructions) {
  TestEngine t;
  std::vector<Object*> objects;
  for (int i = 0; i < 5; ++i) {
    Object* o = Object::Create(i == 4 ? "twin" : "o" + std::to_string(i));
    AddScripted(o, std::to_string(i));
    objects.push_back(o);
  }
  // Leaves a gap in the middle; an object created later must go to the end of the order instead of
  // filling it.
  Object::Destroy(objects[1]);
  t.Frame();
  Object* twin = Object::Create("twin");  // a later object of the same name
  AddScripted(twin, "5");
  // With two objects of one name, the lookup gives the one created first.
  EXPECT_EQ(t.engine().FindObject("twin"), objects[4]);
  std::vector<std::string> tags;
  for (Scripted* s : t.engine().FindAll<Scripted>()) tags.push_back(s->tag);
  EXPECT_EQ(tags, (std::vector<std::string>{"0", "2", "3", "4", "5"}));
  Take();
  t.engine().RequestQuit();
  t.Frame();
  Journal destroyed;
  for (const auto& e : Take())
    if (e.find(":destroyed") != std::string::npos) destroyed.push_back(e);
  // Teardown follows the order of creation as well, with the gap closed and the later twin last.
  EXPECT_EQ(destroyed, (Journal{"0:destroyed", "2:destroyed", "3:destroyed", "4:destroyed", "5:destroyed"}));
}

TEST_F(CoreEngine, ShutdownCalledInsideAFrameWaitsForTheFrameToEnd) {
  TestEngine t({.content = "core"});
  class Stopper : public Component {
   protected:
    // The call comes from inside a frame, while components are still being updated.
    void OnFrameUpdate() override { Engine::Current()->Shutdown(); }
  };
  Object* o = Object::Create("o");
  o->Add<Stopper>();
  // Added after the Stopper, so its update and after entries can only come from the rest of the
  // frame running on past the call.
  auto* after = o->Add<Recorder>();
  after->tag = "after";
  after->recordSteps = true;
  Take();
  t.Frame();
  EXPECT_TRUE(t.engine().HasShutDown());
  EXPECT_EQ(Take(), (Journal{"after:started", "after:update", "after:after", "after:disabled", "after:destroyed"}));
}

TEST_F(CoreEngine, AQuitRequestedBetweenFramesEndsTheRunAtOnce) {
  TestEngine t;
  t.Frame();
  uint64_t frames = Time::FrameCount();
  t.engine().RequestQuit();
  t.Frame();
  EXPECT_TRUE(t.engine().HasShutDown());
  // The frame counter has not moved: with a quit already pending, the call shuts down without
  // beginning another frame.
  EXPECT_EQ(Time::FrameCount(), frames);
}

TEST_F(CoreEngine, CopiedReferencesKeepThePlainReferenceTest) {
  TestEngine t;
  Object* o = Object::Create("o");
  Ref<Object> ref(o);
  Object::Destroy(o);
  t.Frame();
  // The target is already gone when the copies are made. A copy that carried over just the live
  // object would look as if it had never been set; this has to hold for construction, assignment
  // and conversion to another reference type.
  Ref<Object> constructed(ref);
  Ref<Object> assigned;
  assigned = ref;
  Ref<Lifetime> converted(ref);
  for (const Ref<Object>* r : {&constructed, &assigned}) {
    EXPECT_FALSE(*r);
    EXPECT_TRUE(r->IsSet());
  }
  EXPECT_FALSE(converted);
  EXPECT_TRUE(converted.IsSet());
}

namespace {
// Journals the game time each physics step reads.
class StepClock : public Component {
 public:
  std::vector<double> stepTimes;
  static void Describe(TypeBuilder<StepClock>&) {}

 protected:
  void OnPhysicsStep() override { stepTimes.push_back(Time::GameTimeDouble()); }
};
ZK_COMPONENT(StepClock, "StepClock");
}  // namespace

TEST_F(CoreEngine, ALongFrameIsClampedAndEachPhysicsStepReadsItsOwnGameTime) {
  TestEngine t({.content = "core"});
  auto* clock = Object::Create("clock")->Add<StepClock>();
  t.engine().RunFrame(2.0);  // a stall: counts as a third of a second
  EXPECT_NEAR(Time::RealFrameDelta(), 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(Time::GameTime(), 1.0 / 3.0, 1e-6);
  // A third of a second holds 16.67 steps of 0.02 s. Only whole steps run, at 0.02 up to 0.32, and
  // about 0.0133 s is carried over.
  ASSERT_EQ(clock->stepTimes.size(), 16u);  // 16 whole steps of 0.02 s
  for (size_t i = 0; i < clock->stepTimes.size(); ++i) EXPECT_NEAR(clock->stepTimes[i], 0.02 * (i + 1), 1e-9);

  // At half speed a frame of 0.04 s holds one step; at time scale 0 none.
  clock->stepTimes.clear();
  Time::SetTimeScale(0.5f);
  // Adds 0.02 s of game time to the 0.0133 s carried over: 0.0333 s, enough for one step but not
  // for two.
  t.engine().RunFrame(0.04);
  EXPECT_EQ(clock->stepTimes.size(), 1u);
  Time::SetTimeScale(0);
  // 0.3 s is below the limit of a third of a second, so the real delta comes through whole while
  // game time stands still.
  t.engine().RunFrame(0.3);
  EXPECT_EQ(clock->stepTimes.size(), 1u);
  EXPECT_NEAR(Time::FrameDelta(), 0, 1e-9);
  EXPECT_NEAR(Time::RealFrameDelta(), 0.3, 1e-6);
}

namespace {
// At the step of game time 0.04 it starts a 0.045 s wait and asks for two
// delayed destroys; the destroyed objects note the game time they go at.
class StepTimer : public Component {
 public:
  double resumedAt = -1;
  Ref<Object> late, soon;
  static void Describe(TypeBuilder<StepTimer>&) {}

 protected:
  void OnPhysicsStep() override {
    // Compared with a tolerance because the time is a floating-point value. Neighbouring steps are
    // 0.02 s away, so exactly one step passes the test.
    if (std::fabs(Time::GameTimeDouble() - 0.04) > 1e-9) return;
    StartRoutine(Wait());
    Object::Destroy(late.Get(), 0.045f);
    Object::Destroy(soon.Get(), 0.02f);
  }

 private:
  Routine Wait() {
    co_await WaitSeconds(0.045);
    resumedAt = Time::GameTimeDouble();
  }
};
class GoneAt : public Component {
 public:
  // Points at a variable of the test, since the component itself is gone by the time the value is
  // read. It has to be set before the object is destroyed, as the hook writes through it directly.
  double* at = nullptr;
  static void Describe(TypeBuilder<GoneAt>&) {}

 protected:
  void OnDestroyed() override { *at = Time::GameTimeDouble(); }
};
ZK_COMPONENT(StepTimer, "StepTimer");
ZK_COMPONENT(GoneAt, "GoneAt");
}  // namespace

TEST_F(CoreEngine, WaitsAndDelayedDestroysBegunInAPhysicsStepCountFromTheStepsTime) {
  TestEngine t({.content = "core"});
  auto* timer = Object::Create("timer")->Add<StepTimer>();
  // Game time is never negative here, so -1 stands for a destruction that did not happen.
  double lateAt = -1, soonAt = -1;
  timer->late = Object::Create("late");
  timer->late->Add<GoneAt>()->at = &lateAt;
  timer->soon = Object::Create("soon");
  timer->soon->Add<GoneAt>()->at = &soonAt;
  // Frames of 0.03 s: steps at 0.02 | 0.04, 0.06 | 0.08 | 0.10, 0.12.
  for (int i = 0; i < 4; ++i) t.engine().RunFrame(0.03);
  // Begun at 0.04, both are due at 0.085: the frame of 0.09 carries them
  // out (counted from the frame's 0.06 they would wait for 0.12).
  EXPECT_NEAR(timer->resumedAt, 0.09, 1e-6);
  EXPECT_NEAR(lateAt, 0.09, 1e-6);
  // Due at 0.06: the destruction point of the step of 0.06, which reads its time.
  EXPECT_NEAR(soonAt, 0.06, 1e-6);
}
