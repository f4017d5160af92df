/*
 * Checks how ScrollRectAnimatorHelper turns a scroll position into the two animator parameters for
 * the top and bottom ends. Measure is tested alone with plain numbers, then the whole component is
 * tested on a list parsed from a JSON template. The helper needs a ScrollView and a GraphPlayer,
 * and the last test leaves out one at a time to see it log an error and remove itself.
 */
#include "vantrel/ScrollRectAnimatorHelper.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/anim/GraphPlayer.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"
#include "platform/ui/ScrollView.h"
#include "tests/support/TestEngine.h"

using platform::LogLevel;
using platform::Object;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;
using vantrel::ScrollRectAnimatorHelper;

namespace {

TestEngineOptions Fixture() {
  TestEngineOptions o;
  o.content = "vantrel";
  return o;
}

// The components text goes into the array after the list's own UIRect and a comma, so it must hold
// at least one object, separated by commas and with none at the end. The viewport is fixed at a
// height of 1000; contentHeight decides how far the list can scroll. Returns the "List" child, not
// the template's root.
Object* Build(const std::string& components, float contentHeight) {
  const std::string h = std::to_string(contentHeight);
  auto json = platform::Json::parse(
      R"({"kind":"template","object":{"name":"UIRoot","components":[{"type":"UIRoot"}],"children":[)"
      R"({"name":"List","id":"list","components":[{"type":"UIRect","sizeExtra":[400,1000]},)" +
      components + R"(],"children":[{"name":"Viewport","id":"viewport","components":[{"type":"UIRect","sizeExtra":[400,1000]}],)"
      R"("children":[{"name":"Content","id":"content","components":[{"type":"UIRect","sizeExtra":[400,)" + h +
      R"(]}]}]}]}]}})");
  platform::AssetContext ctx{"List", "List.json"};
  return Object::CreateFrom(*platform::Template::FromJson(json, ctx))->FindChild("List");
}

// The two names refer to the ids that Build gives to the content and viewport objects, so they
// must change together.
const char* SCROLL = R"({"type":"ScrollView","content":"content","viewport":"viewport"})";
const char* ANIMATOR = R"({"type":"GraphPlayer","graph":"Animations/TwoLayers"})";
const char* HELPER = R"({"type":"ScrollRectAnimatorHelper","padding":10})";

}  // namespace

TEST(ScrollRectAnimatorHelper, EndsWithinThePadding) {
  struct Case {
    float contentHeight, position;
    bool atTop, atBottom;
  };
  // Content 1100 in a viewport of 1000 with padding 10: within 0.1 of an end.
  const Case cases[] = {{1100, 0.95f, true, false}, {1100, 0.5f, false, false}, {1100, 0.1f, false, true},
                        {1100, 1.0f, true, false},  {1000, 0.5f, true, true},   {800, 0.0f, true, true}};
  for (const auto& c : cases) {
    // Position 1 is the top and 0 the bottom. Content of 1100 leaves 100 to scroll: at 0.95 the
    // top is 5 away, inside the padding of 10, while at 0.5 both ends are 50 away. Position 0.1 is
    // exactly 10 from the bottom and still counts. Content of 1000 or 800 cannot scroll, so both
    // ends are reported at any position.
    auto ends = ScrollRectAnimatorHelper::Measure(c.contentHeight, 1000, 10, c.position);
    EXPECT_EQ(ends.atTop, c.atTop) << c.contentHeight << " at " << c.position;
    EXPECT_EQ(ends.atBottom, c.atBottom) << c.contentHeight << " at " << c.position;
  }
}

TEST(ScrollRectAnimatorHelper, DrivesTheAnimatorEveryFrame) {
  TestEngine te(Fixture());
  Object* list = Build(std::string(SCROLL) + "," + ANIMATOR + "," + HELPER, 1100);
  auto* scroll = list->Find<platform::ScrollView>();
  auto* animator = list->Find<platform::GraphPlayer>();
  // Visits the top, the middle and the bottom in one run, so each parameter must also go back to
  // false once its end is left.
  for (float s : {0.95f, 0.5f, 0.05f}) {
    scroll->SetScrollFraction(s);
    te.Frame();
    EXPECT_EQ(animator->Parameter("IsScrolledToTop"), s > 0.9f) << s;
    EXPECT_EQ(animator->Parameter("IsScrolledToBottom"), s < 0.1f) << s;
  }
  EXPECT_EQ(te.Problems(), 0) << te.Dump();
}

TEST(ScrollRectAnimatorHelper, MissingDependencyLogsAndRemovesItself) {
  struct Case {
    std::string components;
    const char* error;
  };
  const Case cases[] = {
      {std::string(SCROLL) + "," + HELPER, "ScrollRectAnimatorHelper used without an Animator in game object"},
      {std::string(ANIMATOR) + "," + HELPER, "ScrollRectAnimatorHelper used without a ScrollRect in game object or parents"},
  };
  for (const auto& c : cases) {
    TestEngine te(Fixture());
    Object* list = Build(c.components, 1100);
    te.Frame();
    // Exactly one error is expected, so the helper must not report again in later frames or name
    // the other dependency.
    EXPECT_EQ(te.log().Count(LogLevel::Error, c.error), 1) << te.Dump();
    EXPECT_EQ(list->Find<ScrollRectAnimatorHelper>(), nullptr);
  }
}
