/*
 * Looks up the object's UIRect once on creation, then each frame puts both its anchors at the
 * point the subclass computes from the ship.
 */
#include "game/screens/ShipIndicator.h"

#include <string>

#include "game/gameplay/Player.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/UIRect.h"

namespace zarnock {

void ShipIndicator::OnCreated() {
  _rect = GetObject()->Find<platform::UIRect>();
  if (!_rect) platform::Log::Error(std::string(TypeName()) + " on \"" + GetObject()->Name() + "\" has no UIRect");
}

void ShipIndicator::OnFrameUpdate() {
  platform::UIRect* rect = _rect.Get();
  const GameSession* session = _session.Get();
  const Player* ship = session ? session->Ship() : nullptr;
  // Without a rect, session or ship the anchors stay where they were last put.
  if (!rect || !ship) return;
  const platform::Vec2 anchor = AnchorForShip(*ship);
  rect->SetAnchors(anchor, anchor);
}

}  // namespace zarnock
