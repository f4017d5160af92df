// A component's life as a table: each state and event gives one new state
// and at most one hook (Lifecycle::Next), and the engine follows that table
// when objects are activated, disabled, started and destroyed.
#include "platform/core/Lifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestEngine.h"
#include "platform/core/Object.h"

using namespace platform;
using testing_support::TestEngine;

namespace {

using S = LifeState;
using E = LifeEvent;
using H = LifeHook;

// Turns a state into text so that a failure names it. The names are indexed by the enum's value,
// so they must stay in the order of LifeState, with one for each state.
const char* Name(S s) {
  static const char* names[] = {"New", "Idle", "Live", "Dying", "Gone"};
  return names[static_cast<int>(s)];
}
// The same for events, in the order of LifeEvent.
const char* Name(E e) {
  static const char* names[] = {"Create", "Enable", "Disable", "Start", "Kill", "Bury"};
  return names[static_cast<int>(e)];
}

// One line of the table: the inputs of Lifecycle::Next, then the state and hook it must answer
// with. The created flag decides whether Bury is heard: Dying and created gives OnDestroyed, Dying
// and not created gives no hook. The started flag keeps OnStarted from coming twice.
struct Row {
  S from;
  bool created, started;
  E event;
  S to;
  H hook;
};

// Every state with each event (a created flag where it can differ; started
// only matters to Start).
const Row TABLE[] = {
    {S::New, false, false, E::Create, S::Idle, H::OnCreated},
    {S::New, false, false, E::Enable, S::New, H::None},
    {S::New, false, false, E::Disable, S::New, H::None},
    {S::New, false, false, E::Start, S::New, H::None},
    {S::New, false, false, E::Kill, S::Dying, H::None},
    {S::New, false, false, E::Bury, S::Gone, H::None},
    {S::Idle, true, false, E::Create, S::Idle, H::None},
    {S::Idle, true, false, E::Enable, S::Live, H::OnEnabled},
    {S::Idle, true, false, E::Disable, S::Idle, H::None},
    {S::Idle, true, false, E::Start, S::Idle, H::None},
    {S::Idle, true, false, E::Kill, S::Dying, H::None},
    {S::Idle, true, false, E::Bury, S::Gone, H::OnDestroyed},
    {S::Live, true, false, E::Create, S::Live, H::None},
    {S::Live, true, false, E::Enable, S::Live, H::None},
    {S::Live, true, false, E::Disable, S::Idle, H::OnDisabled},
    {S::Live, true, false, E::Start, S::Live, H::OnStarted},
    {S::Live, true, true, E::Start, S::Live, H::None},
    {S::Live, true, false, E::Kill, S::Dying, H::OnDisabled},
    {S::Live, true, false, E::Bury, S::Gone, H::OnDestroyed},
    {S::Dying, true, false, E::Create, S::Dying, H::None},
    {S::Dying, true, false, E::Enable, S::Dying, H::None},
    {S::Dying, true, true, E::Start, S::Dying, H::None},
    {S::Dying, true, false, E::Kill, S::Dying, H::None},
    {S::Dying, true, false, E::Bury, S::Gone, H::OnDestroyed},
    {S::Dying, false, false, E::Bury, S::Gone, H::None},
    {S::Gone, true, false, E::Create, S::Gone, H::None},
    {S::Gone, true, false, E::Enable, S::Gone, H::None},
    {S::Gone, true, false, E::Start, S::Gone, H::None},
    {S::Gone, true, false, E::Kill, S::Gone, H::None},
    {S::Gone, true, false, E::Bury, S::Gone, H::None},
};

TEST(Lifecycle, EachStateAndEventGivesOneNewStateAndAtMostOneHook) {
  for (const Row& r : TABLE) {
    // Labels a failure with its row, for example "Live created started + Start".
    SCOPED_TRACE(std::string(Name(r.from)) + (r.created ? " created" : "") + (r.started ? " started" : "") + " + " +
                 Name(r.event));
    // Next gets the state and flags as arguments, so the whole table is checked without an engine
    // or a component.
    const LifeStep step = Lifecycle::Next(r.from, r.created, r.started, r.event);
    // One side is made a std::string so that the text is compared; two plain char pointers would
    // be compared by address.
    EXPECT_EQ(Name(step.to), std::string(Name(r.to)));
    EXPECT_EQ(static_cast<int>(step.hook), static_cast<int>(r.hook));
  }
}

// Writes each hook it hears into a shared log.
class Probe : public Component {
 public:
  // Not owned, and used by the hooks without a null check, so it must be set before the first hook
  // can fire.
  std::vector<std::string>* log = nullptr;
  // Makes the probe disable itself inside OnCreated, at the moment when its Enable would come
  // next.
  bool disableWhenCreated = false;

 protected:
  void OnCreated() override {
    log->push_back("OnCreated");
    if (disableWhenCreated) SetEnabled(false);
  }
  void OnEnabled() override { log->push_back("OnEnabled"); }
  void OnStarted() override { log->push_back("OnStarted"); }
  void OnDisabled() override { log->push_back("OnDisabled"); }
  void OnDestroyed() override { log->push_back("OnDestroyed"); }
};

/// A probe on an inactive object of the running engine, logging into `log`.
Probe* InactiveProbe(std::vector<std::string>& log) {
  Object* o = Object::Create("probe");
  // Deactivated before the probe is added, so that no hook runs until the log is set and the test
  // activates the object.
  o->SetActive(false);
  auto* p = o->Add<Probe>();
  p->log = &log;
  return p;
}

// What one check expects: a label for failures, the state reached, and the hooks heard since the
// check before, in order.
struct Expect {
  const char* what;
  S state;
  std::vector<std::string> hooks;
};

TEST(Lifecycle, TheEngineFollowsTheTableThroughAComponentsLife) {
  TestEngine t;
  std::vector<std::string> log;
  Probe* p = InactiveProbe(log);
  Object* o = p->GetObject();
  // Clears the log after comparing it, so each check sees only the hooks of its own step.
  auto check = [&](const Expect& e) {
    SCOPED_TRACE(e.what);
    EXPECT_EQ(Name(p->Life().State()), std::string(Name(e.state)));
    EXPECT_EQ(log, e.hooks);
    log.clear();
  };
  check({"added to an inactive object", S::New, {}});
  o->SetActive(true);
  check({"object activated: Create, Enable", S::Live, {"OnCreated", "OnEnabled"}});
  // Activation alone does not start a component; OnStarted comes with the next frame.
  t.Frame();
  check({"first frame: Start", S::Live, {"OnStarted"}});
  p->SetEnabled(false);
  check({"disabled", S::Idle, {"OnDisabled"}});
  p->SetEnabled(true);
  check({"enabled again: no second start", S::Live, {"OnEnabled"}});
  // The component was started before it was disabled, so this frame must bring no hook at all.
  t.Frame();
  check({"a frame later", S::Live, {}});
  o->SetActive(false);
  check({"object deactivated", S::Idle, {"OnDisabled"}});
  o->SetActive(true);
  check({"object activated again: no second OnCreated", S::Live, {"OnEnabled"}});
  // Watches the probe without keeping it alive; p itself must not be used once the frame below has
  // destroyed it.
  Ref<Probe> ref(p);
  // Kill from Live gives OnDisabled, and Bury then gives OnDestroyed, which is the order expected
  // in the log.
  Object::Destroy(o);
  t.Frame();
  EXPECT_FALSE(ref) << "destroyed at the frame's destruction point";
  EXPECT_EQ(log, (std::vector<std::string>{"OnDisabled", "OnDestroyed"}));
}

TEST(Lifecycle, AHookThatChangesWhatIsDueIsHeardBeforeTheNextStep) {
  TestEngine t;
  std::vector<std::string> log;
  Probe* p = InactiveProbe(log);
  Object* o = p->GetObject();
  // Has to be set before activation, as OnCreated runs inside SetActive.
  p->disableWhenCreated = true;
  o->SetActive(true);
  // Create leads from New to Idle, and the hook then disables the probe. The engine must look
  // again at what is due after the hook; going straight on to Enable would end in Live with an
  // OnEnabled in the log.
  EXPECT_EQ(Name(p->Life().State()), std::string("Idle"));
  EXPECT_EQ(log, (std::vector<std::string>{"OnCreated"}));
  log.clear();
  // Never enabled, so never started; destroyed from Idle it hears OnDestroyed alone.
  t.Frame();
  Object::Destroy(o);
  t.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"OnDestroyed"}));
}

TEST(Lifecycle, AComponentNeverCreatedIsBuriedWithoutHooks) {
  TestEngine t;
  std::vector<std::string> log;
  // The object is never activated, so the probe goes from New to Dying to Gone with created still
  // false, and OnDestroyed is left out because OnCreated was never heard.
  Object::Destroy(InactiveProbe(log)->GetObject());
  t.Frame();
  EXPECT_TRUE(log.empty());
}

}  // namespace
