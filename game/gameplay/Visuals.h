#pragma once
// Short-lived effect visuals: templates picked from a resource bucket and
// created around a point, 0.1 s of real time apart, on step chains owned by
// the ship (so pending ones die with it, and the stagger keeps its pace in
// slow motion). The visuals end themselves; nothing here tracks them.

#include <string_view>

#include "platform/core/Math.h"

namespace zarnock {

class GameSession;

class Visuals {
 public:
  static constexpr const char* SHOT_VISUALS_BUCKET = "EffectVisualsShot";
  static constexpr float STAGGER_SECONDS = 0.1f;
  static constexpr float SCATTER_RADIUS = 2.0f;

  /// Creates `numVisuals` visuals from the bucket (distinct paths in random
  /// order while the bucket has enough, else the whole bucket in order, round
  /// and round), the first at `point` in the next frame and each further one
  /// 0.1 s later within 2 units of it. `prependExtraShotVisual` puts one
  /// visual of "EffectVisualsShot" in front. A missing or empty bucket logs
  /// an error and creates nothing. The chains are the ship's of `session`
  /// (none without a session or ship).
  static void Spawn(const GameSession* session, platform::Vec3 point, std::string_view bucketName, int numVisuals,
                    bool prependExtraShotVisual);
};

}  // namespace zarnock
