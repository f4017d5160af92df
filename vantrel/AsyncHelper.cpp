/*
 * Registers the host component with no described fields and hooks its reset at order -1000.
 */
#include "vantrel/AsyncHelper.h"

#include "platform/core/LoadHooks.h"
#include "platform/core/TypeRegistry.h"

namespace vantrel {

void AsyncHelper::Describe(platform::TypeBuilder<AsyncHelper>&) {}

ZK_COMPONENT(AsyncHelper, "AsyncHelper");
ZK_LOAD_HOOK(-1000, &AsyncHelper::Init);

}  // namespace vantrel
