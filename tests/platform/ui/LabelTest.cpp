// Labels: the drop shadow drawn behind the text.

#include "platform/ui/Label.h"

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "UIHelpers.h"
#include "platform/core/Engine.h"
#include "platform/render/DrawList.h"
#include "platform/ui/UIFacility.h"

using namespace platform;

namespace {
struct DrawnText {
  Vec2 at;
  Color color;
};
std::vector<DrawnText> Texts(Engine& engine) {
  DrawList list;
  engine.GetFacility<UIFacility>()->Draw(list);
  std::vector<DrawnText> out;
  for (const auto& c : list.Commands())
    if (c.kind == DrawCommand::Kind::Text) out.push_back({list.Points()[c.first], c.color});
  return out;
}
}  // namespace

TEST(Label, ShadowIsDrawnFirstAtItsOffsetAndOnlyWhenVisible) {
  // At the 1920x1080 reference size a canvas unit is one pixel.
  testing_support::TestEngine t({.content = "anim", .width = 1920, .height = 1080});
  Object* canvas = testing_support::MakeUIRoot();
  UIRect* r = testing_support::MakeElement(canvas, "Score", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 80}, {}, {0.5f, 0.5f}, false);
  auto* label = r->GetObject()->Add<Label>();
  label->text = "42";
  t.Frame();
  ASSERT_EQ(Texts(t.engine()).size(), 1u);  // no shadow by default

  label->shadowColor = Color(0, 0, 0, 0.75f);
  label->shadowOffset = {4, -4};
  auto both = Texts(t.engine());
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].color.a, 0.75f);
  EXPECT_EQ(both[1].color, label->color);
  EXPECT_NEAR(both[0].at.x - both[1].at.x, 4, 1e-3);
  EXPECT_NEAR(both[0].at.y - both[1].at.y, -4, 1e-3);

  label->SetTint(Color(1, 1, 1, 0));  // a faded label takes its shadow with it
  EXPECT_TRUE(Texts(t.engine()).empty());
}
