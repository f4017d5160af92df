/*
 * Checks how held keys and on-screen buttons combine into the vertical and rotational axes. Keys
 * are injected into the engine and take effect with the next frame, while buttons are spawned into
 * a game session and pressed by calling their pointer handler directly. On each axis a held key
 * decides alone; otherwise the held buttons add up.
 */
#include "game/gameplay/GameplayInput.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "Arena.h"
#include "TestEngine.h"
#include "game/gameplay/GameSession.h"
#include "game/gameplay/MobileInputButton.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"

using platform::Key;
using testing_support::TestEngine;
using zarnock::GameplayInput;
using zarnock::MobileInputButton;

namespace {

// The frame after the key changes lets the input system take them in, so the axes can be read as
// soon as this returns.
void Hold(TestEngine& t, std::initializer_list<Key> keys, bool down) {
  for (Key k : keys) t.Key(k, down);
  t.Frame();
}

MobileInputButton* Button(const char* path) { return testing_support::SpawnInSession(path)->Find<MobileInputButton>(); }

// The axes as the ship reads them, in the game session of the test.
int Vertical() { return GameplayInput::VerticalInput(zarnock::GameSession::Current()); }
int Rotational() { return GameplayInput::RotationalInput(zarnock::GameSession::Current()); }

void Press(MobileInputButton* b, int pointer) { b->OnPointerDown({.pointerId = pointer}); }

}  // namespace

TEST(GameplayInputTest, KeyboardPrecedencePerAxis) {
  struct Case {
    std::initializer_list<Key> keys;
    int vertical, rotational;
  };
  // Opposite keys do not cancel out: up wins over down and right over left. The last case shows
  // that the two axes are decided independently.
  const Case cases[] = {
      {{}, 0, 0},
      {{Key::Up}, 1, 0},
      {{Key::W}, 1, 0},
      {{Key::Down}, -1, 0},
      {{Key::S}, -1, 0},
      {{Key::Up, Key::Down}, 1, 0},
      {{Key::W, Key::S}, 1, 0},
      {{Key::Right}, 0, 1},
      {{Key::D}, 0, 1},
      {{Key::Left}, 0, -1},
      {{Key::A}, 0, -1},
      {{Key::Right, Key::Left}, 0, 1},
      {{Key::Down, Key::Left}, -1, -1},
  };
  TestEngine t({.content = "gameplay"});
  for (const Case& c : cases) {
    Hold(t, c.keys, true);
    EXPECT_EQ(Vertical(), c.vertical);
    EXPECT_EQ(Rotational(), c.rotational);
    // Keys stay down until released, so without this they would carry over into the next case.
    Hold(t, c.keys, false);
  }
}

TEST(GameplayInputTest, HeldButtonsSumUnlessAKeyOfTheAxisIsHeld) {
  TestEngine t({.content = "gameplay"});
  testing_support::StartGameSession();
  EXPECT_FALSE(MobileInputButton::Active());
  MobileInputButton* up1 = Button("Input/Up");
  MobileInputButton* up2 = Button("Input/Up");
  MobileInputButton* down = Button("Input/Down");
  MobileInputButton* right = Button("Input/Right");
  EXPECT_TRUE(MobileInputButton::Active());
  EXPECT_EQ(Vertical(), 0);

  // Each button gets a pointer of its own, as with separate fingers.
  Press(up1, 0);
  Press(up2, 1);
  Press(right, 2);
  EXPECT_EQ(Vertical(), 2) << "not clamped";
  EXPECT_EQ(Rotational(), 1);
  // Two ups and one down give 1 + 1 - 1 = 1.
  Press(down, 3);
  EXPECT_EQ(Vertical(), 1);

  // The buttons still add up to 1 here, so reading -1 proves that the key replaces their sum;
  // added to it, the result would be 0.
  Hold(t, {Key::S}, true);
  EXPECT_EQ(Vertical(), -1) << "the keyboard hides the buttons of its axis";
  EXPECT_EQ(Rotational(), 1) << "but not of the other axis";
}

// The first engine ends with its button still pressed, which is the state that must not reach the
// second.
TEST(GameplayInputTest, ButtonStateDoesNotLeakIntoTheNextRun) {
  {
    TestEngine t({.content = "gameplay"});
    testing_support::StartGameSession();
    Press(Button("Input/Up"), 0);
    EXPECT_EQ(Vertical(), 1);
  }
  TestEngine t({.content = "gameplay"});
  testing_support::StartGameSession();
  EXPECT_FALSE(MobileInputButton::Active()) << "a new game has no buttons yet";
  EXPECT_TRUE(MobileInputButton::ActiveInputs().empty());
}
