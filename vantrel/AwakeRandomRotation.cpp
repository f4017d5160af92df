#include "vantrel/AwakeRandomRotation.h"

#include "platform/core/Object.h"
#include "platform/core/Random.h"

namespace vantrel {

ZK_COMPONENT(AwakeRandomRotation, "AwakeRandomRotation");

void AwakeRandomRotation::Describe(platform::TypeBuilder<AwakeRandomRotation>& t) {
  t.Field("_minMaxX", &AwakeRandomRotation::_minMaxX);
  t.Field("_minMaxY", &AwakeRandomRotation::_minMaxY);
  t.Field("_minMaxZ", &AwakeRandomRotation::_minMaxZ);
}

void AwakeRandomRotation::OnCreated() {
  // Drawn in x, y, z order so a seeded generator gives the same pose.
  float x = platform::Random::Between(_minMaxX.x, _minMaxX.y);
  float y = platform::Random::Between(_minMaxY.x, _minMaxY.y);
  float z = platform::Random::Between(_minMaxZ.x, _minMaxZ.y);
  GetObject()->SetRotation(platform::Quat::Euler(x, y, z));
  platform::Object::Destroy(this);
}

}  // namespace vantrel
