#pragma once
// Queries of the running physics world. They see every active collider,
// including ones created or moved since the last physics step. Layer masks
// have bit n set for layer n (Layers::NumberOf gives the numbers).

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Collider;

class PhysicsQuery {
 public:
  static constexpr uint32_t ALL_LAYERS = 0xffffffffu;

  /// The mask of the named layers; unknown names add nothing.
  static uint32_t MaskOf(std::initializer_list<std::string_view> names);
  /// Whether colliders on these two layers meet, by the collision matrix.
  static bool LayersCollide(int layerA, int layerB);

  /// The first collider on a layer of the mask overlapping the circle, or
  /// nullptr. Triggers count unless `includeTriggers` is false.
  static Collider* FirstInCircle(Vec2 centre, float radius, uint32_t layerMask = ALL_LAYERS, bool includeTriggers = true);
  /// Same for a box of `size` centred at `centre`, turned by `angleDegrees`.
  static Collider* FirstInBox(Vec2 centre, Vec2 size, float angleDegrees, uint32_t layerMask = ALL_LAYERS,
                              bool includeTriggers = true);
  /// Same for a point.
  static Collider* FirstAtPoint(Vec2 point, uint32_t layerMask = ALL_LAYERS, bool includeTriggers = true);
  /// Every collider overlapping the circle, appended to `out` once each;
  /// returns how many were appended.
  static int AllInCircle(Vec2 centre, float radius, std::vector<Collider*>& out, uint32_t layerMask = ALL_LAYERS,
                              bool includeTriggers = true);
};

}  // namespace platform
