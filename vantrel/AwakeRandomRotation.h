#pragma once
// Gives its object a random world rotation when created, then removes
// itself. Each range is [smallest, largest] in degrees, both ends included.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"

namespace vantrel {

class AwakeRandomRotation : public platform::Component {
 public:
  static void Describe(platform::TypeBuilder<AwakeRandomRotation>& t);

 protected:
  void OnCreated() override;

 private:
  platform::Vec2 _minMaxX;  // degrees about x: (smallest, largest)
  platform::Vec2 _minMaxY;
  platform::Vec2 _minMaxZ;
};

}  // namespace vantrel
