#pragma once
// What contact, trigger and pointer callbacks receive.

#include <array>
#include <cstdint>

#include "platform/core/Math.h"

namespace platform {

class Collider;
class Object;

/// A contact that began between this object's collider and another one.
struct Contact {
  Collider* collider = nullptr;       // this object's collider
  Collider* otherCollider = nullptr;  // the other collider
  Object* otherObject = nullptr;      // the other collider's object
  std::array<Vec2, 2> points{};       // world contact points
  int pointCount = 0;
};

/// A trigger overlap that began; the other collider and its object.
struct TriggerContact {
  Collider* collider = nullptr;
  Collider* otherCollider = nullptr;
  Object* otherObject = nullptr;
};

/// A pointer notification: touches have ids 0, 1, ...; the mouse is -1.
struct PointerEvent {
  int pointerId = -1;
  Vec2 position;        // screen pixels, origin bottom-left
  int button = 0;       // mouse button index (0 for touches)
  Vec2 delta;           // movement since the last notification (drags)
};

}  // namespace platform
