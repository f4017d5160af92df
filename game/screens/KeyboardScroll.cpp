/*
 * Turns a key press into one scroll step a frame, once the view on the same object is found to be
 * shown and uncovered.
 */
#include "game/screens/KeyboardScroll.h"

#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UIFacility.h"

namespace zarnock {

ZK_COMPONENT(KeyboardScroll, "KeyboardScroll");

using platform::Input;
using platform::Key;

void KeyboardScroll::Describe(platform::TypeBuilder<KeyboardScroll>& t) { t.Field("step", &KeyboardScroll::step); }

void KeyboardScroll::OnFrameUpdate() {
  const bool down = Input::KeyPressed(Key::Down) || Input::KeyPressed(Key::S);
  const bool up = Input::KeyPressed(Key::Up) || Input::KeyPressed(Key::W);
  // Equal flags mean no key or opposing ones: Down with W in one frame cancel out, while Down with
  // S still make a single step.
  if (down == up) return;
  platform::ScrollView* scroll = GetObject()->Find<platform::ScrollView>();
  platform::UIFacility* ui = platform::UIFacility::Current();
  if (!scroll || !scroll->IsActive() || !ui) return;
  if (!ui->Uncovered(GetObject())) return;  // another screen lies over it
  // Content moving up shows what lies further down.
  scroll->ScrollBy(down ? step : -step);
}

}  // namespace zarnock
