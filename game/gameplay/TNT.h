#pragma once
// Marks a sticky body as a TNT: it counts towards the ship's TNT total and
// its explosion sets off a chain reaction through its tree.

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class TNT : public platform::Component {
 public:
  static void Describe(platform::TypeBuilder<TNT>&) {}
};

}  // namespace zarnock
