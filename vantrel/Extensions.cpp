/*
 * Implements the object helpers: names without the clone suffix, and destruction of children.
 */
#include "vantrel/Extensions.h"

#include "platform/core/Object.h"

namespace vantrel {

std::string Extensions::StandardName(const platform::Object& object) { return StandardName(object.Name()); }

std::string Extensions::StandardName(std::string_view name) {
  if (name.ends_with(CLONE_SUFFIX)) name.remove_suffix(CLONE_SUFFIX.size());
  return std::string(name);
}

void Extensions::DestroyChildren(platform::Object& object) {
  // Counting down keeps the remaining indices valid even if a destroyed child leaves at once.
  for (size_t i = object.ChildCount(); i-- > 0;) platform::Object::Destroy(object.Child(i));
}

}  // namespace vantrel
