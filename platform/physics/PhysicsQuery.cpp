/*
 * Turns circles, boxes and points into an OverlapShape and hands it to PhysicsWorld::Query on the
 * current world. The single-hit calls share one helper that stops at the first overlap, so among
 * several overlapping colliders the result follows Box2D's reporting order, not distance. Without
 * a world, overlap queries find nothing.
 */
#include "platform/physics/PhysicsQuery.h"

#include "platform/core/Layers.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

namespace {
Collider* First(const OverlapShape& shape, uint32_t mask, bool triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w) return nullptr;
  // One hit at most: a small reused buffer keeps queries allocation-free.
  static thread_local std::vector<Collider*> hits;
  // Query appends, so a hit left from the last call would otherwise come back as front().
  hits.clear();
  return w->Query(shape, mask, triggers, true, hits) > 0 ? hits.front() : nullptr;
}
}  // namespace

// Layers 1 and 3 give 2 | 8 = 10. Names with a negative number are skipped, and a mask of 0
// matches no layer.
uint32_t PhysicsQuery::MaskOf(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (std::string_view n : names)
    if (int layer = Layers::NumberOf(n); layer >= 0) mask |= 1u << layer;
  return mask;
}

bool PhysicsQuery::LayersCollide(int layerA, int layerB) {
  PhysicsWorld* w = PhysicsWorld::Current();
  // With no world running, default-constructed settings answer.
  return w ? w->Settings().Collide(layerA, layerB) : PhysicsSettings().Collide(layerA, layerB);
}

Collider* PhysicsQuery::FirstInCircle(Vec2 centre, float radius, uint32_t layerMask, bool includeTriggers) {
  // Written as a negation so that a NaN radius is refused too.
  if (!(radius > 0)) return nullptr;
  return First(OverlapShape::Circle(centre, radius), layerMask, includeTriggers);
}

Collider* PhysicsQuery::FirstInBox(Vec2 centre, Vec2 size, float angleDegrees, uint32_t layerMask, bool includeTriggers) {
  if (!(size.x > 0 && size.y > 0)) return nullptr;
  return First(OverlapShape::Box(centre, size, angleDegrees), layerMask, includeTriggers);
}

Collider* PhysicsQuery::FirstAtPoint(Vec2 point, uint32_t layerMask, bool includeTriggers) {
  // A point is a circle too small to matter against any shape the solver keeps.
  return First(OverlapShape::Circle(point, 1e-4f), layerMask, includeTriggers);
}

// Adds to `out` and keeps what it held; the return value counts only the new entries.
int PhysicsQuery::AllInCircle(Vec2 centre, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                                bool includeTriggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w || !(radius > 0)) return 0;
  return w->Query(OverlapShape::Circle(centre, radius), layerMask, includeTriggers, false, out);
}

}  // namespace platform
