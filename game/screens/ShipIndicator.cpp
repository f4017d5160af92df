#include "game/screens/ShipIndicator.h"

#include <string>

#include "game/gameplay/Player.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/UIRect.h"

namespace zarnock {

void ShipIndicator::OnCreated() {
  _rect = GetObject()->GetComponent<platform::UIRect>();
  if (!_rect) platform::Log::Error(std::string(TypeName()) + " on \"" + GetObject()->Name() + "\" has no UIRect");
}

void ShipIndicator::OnFrameUpdate() {
  platform::UIRect* rect = _rect.Get();
  const Player* ship = Player::I();
  if (!rect || !ship) return;
  const platform::Vec2 anchor = AnchorForShip(*ship);
  rect->SetAnchors(anchor, anchor);
}

}  // namespace zarnock
