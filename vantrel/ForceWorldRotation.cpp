#include "vantrel/ForceWorldRotation.h"

#include "platform/core/Object.h"

namespace vantrel {

ZK_COMPONENT(ForceWorldRotation, "ForceWorldRotation");

void ForceWorldRotation::Describe(platform::TypeBuilder<ForceWorldRotation>& t) {
  t.Field("rotation", &ForceWorldRotation::rotation);
}

void ForceWorldRotation::Apply() {
  platform::Object* o = GetObject();
  // A plain dot product, not its absolute value: the negated quaternion of the
  // same rotation is written over, which keeps the stored sign canonical.
  if (platform::Quat::Dot(o->Rotation(), rotation) > MATCH_DOT) return;
  o->SetRotation(rotation);
}

}  // namespace vantrel
