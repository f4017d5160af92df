/*
 * Picks a random drift and spin on enabling and applies both once per frame without scaling by
 * frame time, so the apparent speed follows the frame rate.
 */
#include "game/gameplay/ScoreTrash.h"

#include "platform/core/Object.h"
#include "platform/core/Random.h"

namespace zarnock {

using platform::Random;

void ScoreTrash::OnEnabled() {
  // The point's distance from the centre varies the speed too, up to DRIFT_SPEED.
  platform::Vec2 u = Random::InUnitDisc();
  _driftDirection = {DRIFT_SPEED * u.x, DRIFT_SPEED * u.y, 0};
  float sign = Random::Unit() > 0.5f ? 1.0f : -1.0f;
  float angle = Random::Between(MIN_ROTATION_STEP, MAX_ROTATION_STEP);
  _rotator = platform::Quat::Euler(0, 0, sign * angle);
}

void ScoreTrash::OnFrameUpdate() {
  platform::Object* o = GetObject();
  o->SetPosition(o->Position() + _driftDirection);
  // Normalising keeps rounding errors from building up over repeated products.
  o->SetRotation((o->Rotation() * _rotator).Normalized());
}

ZK_COMPONENT(ScoreTrash, "ScoreTrash");

}  // namespace zarnock
