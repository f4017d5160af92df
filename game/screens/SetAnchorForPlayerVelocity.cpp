#include "game/screens/SetAnchorForPlayerVelocity.h"

#include "game/gameplay/Player.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/UIRect.h"

namespace zarnock {

void SetAnchorForPlayerVelocity::OnCreated() {
  _rect = GetObject()->GetComponent<platform::UIRect>();
  if (!_rect) platform::Log::Error("SetAnchorForPlayerVelocity on \"" + GetObject()->Name() + "\" has no UIRect");
}

void SetAnchorForPlayerVelocity::OnFrameUpdate() {
  platform::UIRect* rect = _rect.Get();
  const Player* ship = Player::I();
  if (!rect || !ship) return;
  const platform::Vec2 anchor{0.5f, AnchorFor(ship->Velocity().y)};
  rect->SetAnchors(anchor, anchor);
}

ZK_COMPONENT(SetAnchorForPlayerVelocity, "SetAnchorForPlayerVelocity");

}  // namespace zarnock
