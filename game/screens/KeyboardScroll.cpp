#include "game/screens/KeyboardScroll.h"

#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UIFacility.h"
#include "platform/ui/UIRect.h"

namespace zarnock {

ZK_COMPONENT(KeyboardScroll, "KeyboardScroll");

using platform::Input;
using platform::Key;

void KeyboardScroll::Describe(platform::TypeBuilder<KeyboardScroll>& t) { t.Field("step", &KeyboardScroll::step); }

void KeyboardScroll::OnFrameUpdate() {
  const bool down = Input::GetKeyDown(Key::Down) || Input::GetKeyDown(Key::S);
  const bool up = Input::GetKeyDown(Key::Up) || Input::GetKeyDown(Key::W);
  if (down == up) return;
  platform::ScrollView* scroll = GetObject()->GetComponent<platform::ScrollView>();
  const platform::UIRect* rect = GetObject()->GetComponent<platform::UIRect>();
  platform::UIFacility* ui = platform::UIFacility::Current();
  if (!scroll || !scroll->IsActiveAndEnabled() || !rect || !ui) return;
  platform::Vec3 c[4];
  rect->GetWorldCorners(c);
  const platform::Object* top = ui->HitTest({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
  while (top && top != GetObject()) top = top->Parent();
  if (!top) return;  // another screen lies over it
  // Content moving up shows what lies further down.
  scroll->ScrollBy(down ? step : -step);
}

}  // namespace zarnock
