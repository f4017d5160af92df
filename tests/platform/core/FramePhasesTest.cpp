// The frame loop's per-hook lists: a component is called only in the phases
// its class implements, in execution order, and only while it runs.

#include "platform/core/FramePhases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestEngine.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

using namespace platform;
using testing_support::TestEngine;

namespace {

std::vector<std::string> g_calls;

class FrameOnly : public Component {
 public:
  static void Describe(TypeBuilder<FrameOnly>&) {}

 protected:
  void OnFrameUpdate() override { g_calls.push_back("frame:" + GetObject()->Name()); }
};

// Overrides kept private, and one hook inherited from a base between.
class StepBase : public Component {
 private:
  void OnPhysicsStep() override { g_calls.push_back("step:" + GetObject()->Name()); }
};
class StepAndAfter : public StepBase {
 public:
  int ExecutionOrder() const override { return -5; }
  static void Describe(TypeBuilder<StepAndAfter>&) {}

 private:
  void OnAfterUpdate() override { g_calls.push_back("after:" + GetObject()->Name()); }
};

class NoHooks : public Component {
 public:
  static void Describe(TypeBuilder<NoHooks>&) {}
};
ZK_COMPONENT(FrameOnly, "PhasesFrameOnly");
ZK_COMPONENT(StepAndAfter, "PhasesStepAndAfter");
ZK_COMPONENT(NoHooks, "PhasesNoHooks");

constexpr uint8_t Bit(Hook h) { return static_cast<uint8_t>(1u << static_cast<int>(h)); }

static_assert(Component::HooksOf<NoHooks>() == 0);
static_assert(Component::HooksOf<FrameOnly>() == Bit(Hook::FrameUpdate));
static_assert(Component::HooksOf<StepAndAfter>() == (Bit(Hook::PhysicsStep) | Bit(Hook::AfterUpdate)));

}  // namespace

TEST(FramePhases, EachPhaseCallsOnlyTheComponentsThatImplementItInOrderWhileTheyRun) {
  TestEngine t;
  const FramePhases& phases = t.engine().Phases();
  // What the engine's own start-up created is listed already.
  const size_t steps0 = phases.Listed(Hook::PhysicsStep), frames0 = phases.Listed(Hook::FrameUpdate),
               afters0 = phases.Listed(Hook::AfterUpdate);
  Object* a = Object::Create("a");
  a->Add<FrameOnly>();
  a->Add<NoHooks>();
  Object* b = Object::Create("b");
  b->Add<StepAndAfter>();
  // Made by the registry, as templates and copies are.
  Object* c = Object::Create("c");
  c->Add(TypeRegistry::Find("PhasesStepAndAfter")->create());
  c->Add(TypeRegistry::Find("PhasesNoHooks")->create());
  EXPECT_EQ(phases.Listed(Hook::PhysicsStep), steps0 + 2);
  EXPECT_EQ(phases.Listed(Hook::FrameUpdate), frames0 + 1);
  EXPECT_EQ(phases.Listed(Hook::AfterUpdate), afters0 + 2);

  g_calls.clear();
  t.engine().RunFrame(0.02);  // one physics step
  EXPECT_EQ(g_calls, (std::vector<std::string>{"step:b", "step:c", "frame:a", "after:b", "after:c"}));

  // Disabled, deactivated and destroyed components drop out at once;
  // enabled again they come back in their place.
  b->Find<StepAndAfter>()->SetEnabled(false);
  a->SetActive(false);
  Object::Destroy(c);
  g_calls.clear();
  t.engine().RunFrame(0.02);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"step:c"}));  // c goes at the step's destruction point
  EXPECT_EQ(phases.Listed(Hook::PhysicsStep), steps0 + 1);
  Object* d = Object::Create("d");
  d->Add<StepAndAfter>();
  b->Find<StepAndAfter>()->SetEnabled(true);
  a->SetActive(true);
  g_calls.clear();
  t.engine().RunFrame(0.02);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"step:b", "step:d", "frame:a", "after:b", "after:d"}));
}
