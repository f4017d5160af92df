// Key edges, the first touch as mouse button 0, and pointer lifetimes.

#include "platform/core/Input.h"

#include <gtest/gtest.h>

#include "TestEngine.h"

using namespace platform;
using testing_support::TestEngine;

TEST(Input, KeyEdgesLastOneInputStep) {
  TestEngine t({.content = "core"});
  // Injected events wait until the next Frame(), which applies them as one input step; the checks
  // therefore always come after a frame.
  Input::InjectKey(Key::Space, true);
  t.Frame();
  EXPECT_TRUE(Input::KeyHeld(Key::Space));
  EXPECT_TRUE(Input::KeyPressed(Key::Space));
  Input::InjectKey(Key::Space, true);  // a repeat is no new press
  t.Frame();
  EXPECT_TRUE(Input::KeyHeld(Key::Space));
  EXPECT_FALSE(Input::KeyPressed(Key::Space));
  // Pressed and released between two frames: both edges, not held.
  Input::InjectKey(Key::Enter, true);
  // Both Enter events fall into one input step, so the edges have to be recorded apart from the
  // held state, which ends up false.
  Input::InjectKey(Key::Enter, false);
  Input::InjectKey(Key::Space, false);
  t.Frame();
  EXPECT_TRUE(Input::KeyPressed(Key::Enter));
  EXPECT_TRUE(Input::KeyReleased(Key::Enter));
  EXPECT_FALSE(Input::KeyHeld(Key::Enter));
  EXPECT_TRUE(Input::KeyReleased(Key::Space));
  // A step without events clears the edges of the step before it.
  t.Frame();
  EXPECT_FALSE(Input::KeyReleased(Key::Enter) || Input::KeyReleased(Key::Space) || Input::KeyPressed(Key::Enter));
}

TEST(Input, TheFirstTouchHoldsMouseButtonZeroBesideTheRealMouse) {
  TestEngine t({.content = "core"});
  Input::InjectTouch(0, PointerPhase::Down, {10, 10});
  t.Frame();
  EXPECT_TRUE(Input::MouseButtonHeld(0));
  Input::InjectTouch(1, PointerPhase::Down, {20, 20});
  t.Frame();
  EXPECT_FALSE(Input::MouseButtonHeld(1));  // only the first touch stands in for the mouse

  // The real mouse button 0 going up and down leaves the finger's hold alone,
  // and the finger never presses the mouse pointer.
  Input::InjectMouseMove({300, 300});
  // Press and release arrive in the same step, while touch 0 is still down. Button 0 stays held
  // because the finger's hold is counted apart from the mouse's.
  Input::InjectMouseButton(0, true);
  Input::InjectMouseButton(0, false);
  t.Frame();
  EXPECT_TRUE(Input::MouseButtonHeld(0));
  // Pointer -1 is the mouse; touches are found under the id they were injected with.
  ASSERT_NE(Input::FindPointer(-1), nullptr);
  EXPECT_FALSE(Input::FindPointer(-1)->pressed);
  Input::InjectMouseMove({310, 300});
  t.Frame();
  EXPECT_FALSE(Input::FindPointer(-1)->pressed);

  // The mouse takes the button in the same step in which the finger leaves it, so the hold passes
  // over without a gap. Only when both have let go is button 0 up.
  Input::InjectMouseButton(0, true);
  Input::InjectTouch(0, PointerPhase::Up, {10, 10});
  t.Frame();
  EXPECT_TRUE(Input::MouseButtonHeld(0));  // the mouse still holds it
  Input::InjectMouseButton(0, false);
  t.Frame();
  EXPECT_FALSE(Input::MouseButtonHeld(0));
}

TEST(Input, ReleasedTouchesLastOneFrameAndTheMouseHoversAgainAfterARelease) {
  TestEngine t({.content = "core"});
  Input::InjectTouch(0, PointerPhase::Down, {10, 10});
  // Down and Move share a step: the press edge must survive the move, and the position is the
  // later one, {15, 12}.
  Input::InjectTouch(0, PointerPhase::Move, {15, 12});
  t.Frame();
  const Pointer* touch = Input::FindPointer(0);
  ASSERT_NE(touch, nullptr);
  EXPECT_TRUE(touch->pressedThisFrame);
  EXPECT_EQ(touch->position, (Vec2{15, 12}));
  Input::InjectTouch(0, PointerPhase::Up, {15, 12});
  t.Frame();
  // The touch is looked up again after each frame instead of through the earlier result, since its
  // entry is gone one frame after the release.
  ASSERT_NE(Input::FindPointer(0), nullptr);
  EXPECT_TRUE(Input::FindPointer(0)->releasedThisFrame);
  t.Frame();
  EXPECT_EQ(Input::FindPointer(0), nullptr);

  Input::InjectMouseMove({50, 50});
  Input::InjectMouseButton(0, true);
  t.Frame();
  // With the button held, the mouse reports Down for one frame and then Move; after the release it
  // reports Up for one frame and then Move again as it hovers.
  EXPECT_EQ(Input::FindPointer(-1)->phase, PointerPhase::Down);
  t.Frame();
  EXPECT_EQ(Input::FindPointer(-1)->phase, PointerPhase::Move);
  Input::InjectMouseButton(0, false);
  t.Frame();
  EXPECT_EQ(Input::FindPointer(-1)->phase, PointerPhase::Up);
  EXPECT_TRUE(Input::FindPointer(-1)->releasedThisFrame);
  t.Frame();
  EXPECT_EQ(Input::FindPointer(-1)->phase, PointerPhase::Move);
  EXPECT_FALSE(Input::FindPointer(-1)->releasedThisFrame);
  // The mouse keeps its entry after a release, unlike the touch, so it is the one pointer left.
  EXPECT_EQ(Input::Pointers().size(), 1u);
}

TEST(Input, KeyNamesReadBackAsTheirKeys) {
  // Starts past Key::None, whose empty name is checked on its own below. Two keys sharing a name
  // would fail here, as a name can read back as only one of them.
  for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
    Key key = static_cast<Key>(k);
    EXPECT_EQ(Input::KeyFromName(Input::KeyName(key)), key) << k;
  }
  EXPECT_STREQ(Input::KeyName(Key::None), "");
}

TEST(Input, TheStepHookSeesEveryInputStepAndCanReplaceItsEvents) {
  struct Swap : InputStepHook {
    int steps = 0;
    std::vector<InputEvent> seen;
    void OnInputStep(std::vector<InputEvent>& events) override {
      ++steps;
      // The events are copied before the list is cleared, because the engine applies whatever the
      // hook leaves in it.
      seen.insert(seen.end(), events.begin(), events.end());
      events.clear();
      if (steps == 2) events.push_back({.type = InputEvent::Type::Key, .key = Key::Up, .down = true});
    }
  } hook;
  // Takes the hook out even when an ASSERT leaves the test early. It is declared after hook and so
  // destroyed before it, which keeps Input from holding a pointer to a dead object.
  struct Unhook {
    ~Unhook() { Input::SetStepHook(nullptr); }
  } unhook;
  TestEngine t({.content = "core"});
  // Set after the engine has started, so the step count covers just the frames run below.
  Input::SetStepHook(&hook);
  Input::InjectKey(Key::Space, true);
  t.Frame();
  EXPECT_FALSE(Input::KeyHeld(Key::Space)) << "the hook dropped it";
  ASSERT_EQ(hook.seen.size(), 1u);
  EXPECT_EQ(hook.seen[0].key, Key::Space);
  t.Frame();
  EXPECT_TRUE(Input::KeyPressed(Key::Up)) << "the hook's own event applies";
  EXPECT_EQ(hook.steps, 2) << "called in a step without events too";
  Input::SetStepHook(nullptr);
  Input::InjectKey(Key::Space, true);
  t.Frame();
  EXPECT_TRUE(Input::KeyHeld(Key::Space));
}
