/*
 * Builds star fields by hand in a bare test engine, draws them straight into a DrawList and judges
 * them by the circle centres found there. The tests cover filling the view at far-apart camera
 * positions, the parallax and drift of single stars between two draws, and the shared random
 * generator staying untouched. Comparing two draws relies on a field emitting its circles in the
 * same order each time.
 */
#include "game/screens/StarField.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestEngine.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"

using platform::DrawCommand;
using platform::DrawList;
using platform::Object;
using platform::Rect;
using platform::Vec2;
using testing_support::TestEngine;
using zarnock::StarField;

namespace {

/// Star centres (filled circles) of one Draw.
std::vector<Vec2> Centres(StarField& field) {
  DrawList list;
  field.Draw(list);
  std::vector<Vec2> out;
  for (const DrawCommand& c : list.Commands())
    if (c.kind == DrawCommand::Kind::Circle) out.push_back(list.Points()[c.first]);
  return out;
}

// The object stays inactive until the counts and speeds are set, so activation already sees the
// final values.
StarField* MakeField(int stars, int clouds, float parallax, float drift) {
  Object* o = Object::Create("Stars");
  o->SetActive(false);
  auto* f = o->Add<StarField>();
  f->starCount = stars;
  f->nebulaCount = clouds;
  f->parallax = parallax;
  f->driftSpeed = drift;
  o->SetActive(true);
  return f;
}

bool Inside(Vec2 p, Rect r, float margin) {
  return p.x >= r.x - margin && p.x <= r.x + r.width + margin && p.y >= r.y - margin && p.y <= r.y + r.height + margin;
}

}  // namespace

TEST(StarField, FillsTheViewWhereverTheCameraGoesAndDrawsBehindTheWorld) {
  TestEngine t;
  Object* cam = Object::Create("Camera");
  auto* camera = cam->Add<platform::Camera>();
  camera->SetHalfHeight(4.5f);
  StarField* field = MakeField(120, 3, 0.3f, 0.25f);
  for (float x : {0.0f, 37.5f, -250.0f, 4000.0f}) {
    cam->SetPosition({x, x * 0.01f, -10});
    t.Frame();
    const Rect view = camera->WorldViewRect();
    std::vector<Vec2> stars = Centres(*field);
    ASSERT_EQ(stars.size(), 120u + 3u * 5u) << "every star, and five discs per cloud";
    int left = 0, right = 0;
    // The first 15 circles are skipped as cloud discs (3 clouds of 5), which relies on the clouds
    // being drawn before the 120 stars.
    for (size_t i = 15; i < stars.size(); ++i) {
      // The extra 1e-3 absorbs rounding: near x 4000 neighbouring floats are about 0.00024 apart.
      EXPECT_TRUE(Inside(stars[i], view, StarField::VIEW_MARGIN + 1e-3f)) << x;
      (stars[i].x < view.x + view.width * 0.5f ? left : right)++;
    }
    EXPECT_GT(left, 30) << "spread over the whole view at x " << x;
    EXPECT_GT(right, 30) << "spread over the whole view at x " << x;
  }
  DrawList list;
  field->Draw(list);
  for (const DrawCommand& c : list.Commands()) {
    EXPECT_EQ(c.space, platform::DrawSpace::World);
    EXPECT_LE(c.order, field->order + 1);
  }
}

TEST(StarField, FarStarsFollowTheCameraLessAndEveryStarDriftsLeft) {
  TestEngine t;
  Object* cam = Object::Create("Camera");
  cam->Add<platform::Camera>()->SetHalfHeight(4.5f);
  cam->SetPosition({0, 0, -10});

  // Camera moves 0.5 to the right, no drift: each star slides left on screen
  // by at most the parallax share of that motion.
  StarField* still = MakeField(60, 0, 0.4f, 0.0f);
  t.Frame();
  std::vector<Vec2> before = Centres(*still);
  cam->SetPosition({0.5f, 0, -10});
  // No frame runs between the two draws, so the camera's move is the one thing that changed.
  std::vector<Vec2> after = Centres(*still);
  ASSERT_EQ(before.size(), after.size());
  float least = 1, most = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    // A star that moved 0.3 in the world while the camera moved 0.5 has shifted -0.2 on screen,
    // the lower limit for parallax 0.4.
    const float screenShift = (after[i].x - 0.5f) - before[i].x;  // relative to the camera
    if (screenShift > 1) continue;                                  // wrapped round the tile
    EXPECT_LT(screenShift, 0.0f);
    EXPECT_GE(screenShift, -0.4f * 0.5f - 1e-4f);
    least = std::min(least, -screenShift);
    most = std::max(most, -screenShift);
  }
  // With one common depth, least and most would be equal and this would fail.
  EXPECT_LT(least, most * 0.7f) << "layers at different depths";

  // Camera still, real time passes: every star drifts left.
  cam->SetPosition({0, 0, -10});
  StarField* drifting = MakeField(60, 0, 0.4f, 0.5f);
  before = Centres(*drifting);
  t.Frames(6);
  after = Centres(*drifting);
  for (size_t i = 0; i < before.size(); ++i) {
    const float shift = after[i].x - before[i].x;
    if (shift > 1) continue;  // wrapped round the tile
    EXPECT_LT(shift, 0.0f);
    // The limit is speed 0.5 over 0.1 s for the six frames, a shift of 0.05 plus tolerance.
    EXPECT_GT(shift, -0.5f * 0.1f - 1e-3f);
  }
}

TEST(StarField, LayoutLeavesTheSharedRandomGeneratorAlone) {
  TestEngine t;
  platform::Random::Seed(42);
  const uint32_t expected = platform::Random::Next();
  // Seeding again rewinds the generator, so a single number drawn while the field is made would
  // change the next result.
  platform::Random::Seed(42);
  MakeField(200, 4, 0.3f, 0.25f);
  EXPECT_EQ(platform::Random::Next(), expected);
}
