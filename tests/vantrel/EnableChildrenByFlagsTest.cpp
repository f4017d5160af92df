/*
 * Checks how EnableChildrenByFlags turns its conditions into a match and the match into the active
 * state of its children. The fixture fixes the platform, which decides the platform flags, and
 * tests add or remove other flags through FlagController. A flag change updates Matched() at once,
 * while existing children follow only on Refresh(), so the tests look at the two separately.
 */
#include "vantrel/EnableChildrenByFlags.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Object.h"
#include "platform/core/PlatformInfo.h"
#include "platform/core/Template.h"
#include "tests/support/TestEngine.h"
#include "vantrel/FlagController.h"

using platform::Object;
using platform::PlatformKind;
using testing_support::TestEngine;
using vantrel::EnableChildrenByFlags;
using vantrel::FlagController;
using Conditions = EnableChildrenByFlags::Conditions;
using Type = EnableChildrenByFlags::Conditions::Type;

namespace {

// Ties the platform override to a scope, so it is cleared even when a test stops early and doesn't
// reach the next one.
struct PlatformOverride {
  explicit PlatformOverride(PlatformKind p) { platform::PlatformInfo::Override(p); }
  ~PlatformOverride() { platform::PlatformInfo::ClearOverride(); }
};

// Pastes the two JSON fragments into arrays, so each may hold several entries separated by commas;
// an empty children string gives an object without children.
std::shared_ptr<platform::Template> MakeTemplate(const std::string& component, const std::string& children) {
  auto json = platform::Json::parse(R"({"kind":"template","object":{"name":"Panel","components":[)" + component +
                                    R"(],"children":[)" + children + "]}}");
  platform::AssetContext ctx{"Panel", "Panel.json"};
  return platform::Template::FromJson(json, ctx);
}

const char* TWO_CHILDREN = R"({"name":"A"},{"name":"B"})";

// Desktop Linux throughout, so "platform_pc" is set and "platform_phone" is not.
class EnableChildrenByFlagsTest : public ::testing::Test {
 protected:
  // Declared before _te, so the override is in place when the engine starts and is cleared only
  // after the engine has gone.
  PlatformOverride _desktop{PlatformKind::Linux};
  TestEngine _te;
};

}  // namespace

// The phone flag isn't set here, so the plain condition fails and hides the children, while "not"
// turns it into a match and shows them.
TEST_F(EnableChildrenByFlagsTest, PhoneOnlyChildrenAreHiddenOnDesktopIncludingLateArrivals) {
  for (bool negate : {false, true}) {
    const std::string cond = std::string(R"({"type":"EnableChildrenByFlags","_conditions":[{"not":)") +
                             (negate ? "true" : "false") + R"(,"type":0,"flags":["platform_phone"]}]})";
    auto tmpl = MakeTemplate(cond, TWO_CHILDREN);
    Object* panel = Object::CreateFrom(*tmpl);
    const bool shown = negate;
    EXPECT_EQ(panel->FindChild("A")->ActiveFlag(), shown) << "not=" << negate;
    EXPECT_EQ(panel->FindChild("B")->ActiveFlag(), shown) << "not=" << negate;

    Object* late = Object::Create("Late");
    late->SetParent(panel);
    EXPECT_EQ(late->ActiveFlag(), shown) << "a child takes the state as it arrives";
  }
}

// All conditions in the list must hold, so an empty list matches. Or needs one set flag and fails
// without any flags; And needs all of them and holds without any; "not" flips the result of its
// own condition. In the last case the first condition holds but the negated one doesn't, so the
// whole list fails.
TEST_F(EnableChildrenByFlagsTest, ConditionTable) {
  struct Case {
    std::vector<Conditions> conditions;
    bool matched;
  };
  const Case cases[] = {
      {{}, true},
      {{{false, Type::Or, {}}}, false},
      {{{true, Type::Or, {}}}, true},
      {{{false, Type::And, {}}}, true},
      {{{false, Type::And, {"platform_linux", "platform_pc"}}}, true},
      {{{false, Type::And, {"platform_linux", "platform_phone"}}}, false},
      {{{false, Type::Or, {"platform_phone", "platform_pc"}}}, true},
      {{{false, Type::And, {"platform_pc"}}, {true, Type::And, {"platform_linux"}}}, false},
  };
  Object* host = Object::Create("Host");
  auto* c = host->Add<EnableChildrenByFlags>();
  int i = 0;
  for (const auto& k : cases) {
    c->SetConditions(k.conditions);
    c->Refresh();
    EXPECT_EQ(c->Matched(), k.matched) << "case " << i++;
  }
}

// The new flag reaches the component at once, yet the children stay hidden until Refresh() applies
// the match to them.
TEST_F(EnableChildrenByFlagsTest, FlagChangeReEvaluatesButTargetsWaitForRefresh) {
  auto tmpl = MakeTemplate(R"({"type":"EnableChildrenByFlags","_conditions":[{"type":0,"flags":["beta"]}]})",
                           TWO_CHILDREN);
  Object* panel = Object::CreateFrom(*tmpl);
  auto* c = panel->Find<EnableChildrenByFlags>();
  EXPECT_FALSE(panel->FindChild("A")->ActiveFlag());

  FlagController::Add("beta");
  EXPECT_TRUE(c->Matched());
  EXPECT_FALSE(panel->FindChild("A")->ActiveFlag());
  c->Refresh();
  EXPECT_TRUE(panel->FindChild("A")->ActiveFlag());
  EXPECT_TRUE(panel->FindChild("B")->ActiveFlag());
}

TEST_F(EnableChildrenByFlagsTest, OnlyEnabledComponentsListen) {
  const char* comp = R"({"type":"EnableChildrenByFlags","_conditions":[{"type":0,"flags":["beta"]}]})";
  auto tmpl = MakeTemplate(comp, "");
  // Two objects from one template each keep their own match, so one can be disabled while the
  // other shows what a listening component does.
  auto* first = Object::CreateFrom(*tmpl)->Find<EnableChildrenByFlags>();
  auto* second = Object::CreateFrom(*tmpl)->Find<EnableChildrenByFlags>();

  FlagController::Add("beta");
  EXPECT_TRUE(first->Matched());
  EXPECT_TRUE(second->Matched());

  first->SetEnabled(false);
  FlagController::Remove("beta");
  EXPECT_TRUE(first->Matched()) << "a disabled component hears nothing";
  EXPECT_FALSE(second->Matched());

  // Re-enabling listens again without a duplicate registration.
  first->SetEnabled(true);
  // Enabling evaluates the conditions afresh and so catches up with the removal missed while
  // disabled.
  EXPECT_FALSE(first->Matched());
  FlagController::Add("beta");
  EXPECT_TRUE(first->Matched());
}

// The list holds ids, so "b" picks the child with that id, not one by its name. A stays active
// although the condition fails, because it isn't a target.
TEST_F(EnableChildrenByFlagsTest, SpecificChildrenAreTheOnlyTargets) {
  auto tmpl = MakeTemplate(
      R"({"type":"EnableChildrenByFlags","_conditions":[{"type":0,"flags":["platform_phone"]}],"_specificChildren":["b"]})",
      R"({"name":"A"},{"name":"B","id":"b"})");
  Object* panel = Object::CreateFrom(*tmpl);
  EXPECT_TRUE(panel->FindChild("A")->ActiveFlag());
  EXPECT_FALSE(panel->FindChild("B")->ActiveFlag());
}
