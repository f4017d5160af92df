/*
 * Compares the object's position with the ship's at every physics step, and leaves the object
 * alone while there is no session or ship.
 */
#include "game/gameplay/DestroyWhenOffscreen.h"

#include <cmath>

#include "game/gameplay/Player.h"
#include "platform/core/Object.h"

namespace zarnock {

using platform::Object;

void DestroyWhenOffscreen::CheckForDestruction() {
  const GameSession* session = _session.Get();
  const Player* ship = session ? session->Ship() : nullptr;
  Object* o = GetObject();
  if (!ship || o->DestroyRequested()) return;
  platform::Vec3 p = o->Position();
  float sx = ship->GetObject()->Position().x;
  // With the ship at x = 10, objects stay from x = -3 to 35 and y = -16 to 16.
  if (std::fabs(p.y) > MINMAX_Y_DISTANCE || p.x < sx + MIN_X_DISTANCE_FROM_PLAYER ||
      p.x > sx + MAX_X_DISTANCE_FROM_PLAYER)
    Object::Destroy(o);
}

ZK_COMPONENT(DestroyWhenOffscreen, "DestroyWhenOffscreen");

}  // namespace zarnock
