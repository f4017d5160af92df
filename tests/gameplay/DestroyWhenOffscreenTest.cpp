// Off-screen removal: strict bounds around the ship's x, absolute in y.

#include "game/gameplay/DestroyWhenOffscreen.h"

#include <gtest/gtest.h>

#include "Arena.h"
#include "platform/core/Object.h"

using namespace platform;
using testing_support::ArenaEngine;
using testing_support::SpawnAt;
using zarnock::DestroyWhenOffscreen;

TEST(DestroyWhenOffscreen, BoundsAreStrictAndTheHeightIsAbsolute) {
  ArenaEngine t;
  SpawnAt("Fixture/Ship", {10, 3});
  struct Case {
    Vec2 at;
    bool removed;
  };
  // With the ship at x 10 the limits are 35 (25 ahead) and -3 (13 behind), and the limit itself
  // still counts as inside. The height limit is 16 from zero: measured from the ship's y of 3, -16
  // would be 19 away, yet it stays.
  const Case cases[] = {
      {{35, 0}, false},      {{35.01f, 0}, true},   {{-3, 0}, false},     {{-3.01f, 0}, true},
      {{10, 16}, false},     {{10, 16.01f}, true},  {{10, -16}, false},   {{10, -16.01f}, true},
      {{20, 15.9f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
    // Built inactive so that position and component are in place before activation.
    Object* o = testing_support::NewInactive("thing");
    o->SetPosition(Vec3(c.at, 0));
    auto* offscreen = o->Add<DestroyWhenOffscreen>();
    testing_support::JoinAndActivate(*o);
    offscreen->CheckForDestruction();
    EXPECT_EQ(o->DestroyRequested(), c.removed);
  }
}
