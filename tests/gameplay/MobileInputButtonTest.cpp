/*
 * Drives one on-screen button through its pointer handlers and checks when it counts as held. A
 * press records the pointer that made it, and only that pointer can release the button, by lifting
 * or by leaving. Disabling the button or deactivating its object also lets go. After most steps
 * the tests ask the fixture's Held, which compares the button's own state with the shared list of
 * active inputs and with the visible pressed child.
 */
#include "game/gameplay/MobileInputButton.h"

#include <gtest/gtest.h>

#include "Arena.h"
#include "TestEngine.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"

using platform::PointerEvent;
using testing_support::TestEngine;
using zarnock::MobileInputButton;

namespace {

// Members are initialized in the order declared, and each needs those above it: the engine, then
// the session, the object spawned into it, and last the parts found on that object.
struct Fixture {
  TestEngine t{{.content = "gameplay"}};
  platform::Object* session = testing_support::StartGameSession();
  platform::Object* object = testing_support::SpawnInSession("Input/Up");
  MobileInputButton* button = object->Find<MobileInputButton>();
  platform::Object* shown = object->FindChild("Pressed");
  // Expects the shared list and the pressed child to agree with the button, so every call checks
  // all three. The list comparison works because this is the only button in the session.
  bool Held() const {
    bool listed = !MobileInputButton::ActiveInputs().empty();
    EXPECT_EQ(listed, button->IsHeld());
    EXPECT_EQ(shown->ActiveFlag(), button->IsHeld()) << "_enableWhenActive follows the held state";
    return button->IsHeld();
  }
};

PointerEvent Pointer(int id) { return {.pointerId = id}; }

}  // namespace

TEST(MobileInputButtonTest, OnlyThePressingPointerReleases) {
  Fixture f;
  EXPECT_FALSE(f.Held());
  f.button->OnPointerDown(Pointer(0));
  EXPECT_TRUE(f.Held());
  f.button->OnPointerDown(Pointer(1));
  f.button->OnPointerEnter(Pointer(1));
  f.button->OnPointerUp(Pointer(1));
  f.button->OnPointerExit(Pointer(1));
  EXPECT_TRUE(f.Held()) << "a second finger neither takes over nor releases";
  f.button->OnPointerExit(Pointer(0));
  EXPECT_FALSE(f.Held());
  EXPECT_EQ(MobileInputButton::ActiveInputs().size(), 0u);

  f.button->OnPointerDown(Pointer(-1));
  f.button->OnPointerUp(Pointer(-1));
  EXPECT_FALSE(f.Held()) << "the mouse presses and releases like a finger";
}

TEST(MobileInputButtonTest, EnteringPressesOnlyWithItsMouseButtonHeld) {
  Fixture f;
  f.button->OnPointerEnter(Pointer(0));
  EXPECT_FALSE(f.Held()) << "nothing held";

  // Pointer n may press by entering only while mouse button n is held. With button 0 down, pointer
  // 1 is refused and pointer 0 accepted; the frame makes the injected state current.
  platform::Input::InjectMouseButton(0, true);
  f.t.Frame();
  f.button->OnPointerEnter(Pointer(-1));
  EXPECT_FALSE(f.Held()) << "the hovering mouse (-1) never presses by entering";
  f.button->OnPointerEnter(Pointer(1));
  EXPECT_FALSE(f.Held()) << "mouse button 1 is not held";
  f.button->OnPointerEnter(Pointer(0));
  EXPECT_TRUE(f.Held()) << "a finger already down slides onto the button";
}

TEST(MobileInputButtonTest, DisablingReleases) {
  Fixture f;
  f.button->OnPointerDown(Pointer(0));
  f.button->SetEnabled(false);
  EXPECT_FALSE(f.Held());
  // Enabling again must not bring the old press back.
  f.button->SetEnabled(true);
  EXPECT_FALSE(f.Held());
  f.button->OnPointerDown(Pointer(2));
  // The second press is ended by deactivating the whole object instead of the component.
  f.object->SetActive(false);
  EXPECT_TRUE(MobileInputButton::ActiveInputs().empty());
}
