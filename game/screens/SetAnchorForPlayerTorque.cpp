#include "game/screens/SetAnchorForPlayerTorque.h"

#include <algorithm>

#include "game/gameplay/Player.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/UIRect.h"

namespace zarnock {

float SetAnchorForPlayerTorque::AnchorFor(float torque) {
  return std::clamp((TORQUE_FACTOR - torque) * ANCHOR_PER_TORQUE, MIN_ANCHOR, MAX_ANCHOR);
}

void SetAnchorForPlayerTorque::OnCreated() {
  _rect = GetObject()->GetComponent<platform::UIRect>();
  if (!_rect) platform::Log::Error("SetAnchorForPlayerTorque on \"" + GetObject()->Name() + "\" has no UIRect");
}

void SetAnchorForPlayerTorque::OnFrameUpdate() {
  platform::UIRect* rect = _rect.Get();
  const Player* ship = Player::I();
  if (!rect || !ship) return;
  const platform::Vec2 anchor{AnchorFor(ship->Torque()), 0.5f};
  rect->SetAnchors(anchor, anchor);
}

ZK_COMPONENT(SetAnchorForPlayerTorque, "SetAnchorForPlayerTorque");

}  // namespace zarnock
