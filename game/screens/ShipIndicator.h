#pragma once
// Base of the HUD's ship indicators: each frame, while a ship exists, moves
// its UI element's anchors (both corners to one point) to where the ship's
// state puts them.

#include "game/gameplay/GameSession.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {
class UIRect;
}  // namespace platform

namespace zarnock {

class Player;

class ShipIndicator : public platform::Component, public SessionMember {
 protected:
  /// The anchor point, as fractions of the parent rectangle, for this ship.
  virtual platform::Vec2 AnchorForShip(const Player& ship) const = 0;

  void OnCreated() override;
  void OnFrameUpdate() override;

 private:
  platform::Ref<platform::UIRect> _rect;
  /// The session whose ship is shown (found on first use).
};

}  // namespace zarnock
