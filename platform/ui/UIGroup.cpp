/*
 * Registers the UIGroup component and binds its tint field by name.
 */
#include "platform/ui/UIGroup.h"

namespace platform {

ZK_COMPONENT(UIGroup, "UIGroup");

void UIGroup::Describe(TypeBuilder<UIGroup>& t) { t.Field("tint", &UIGroup::tint); }

}  // namespace platform
