#pragma once
// The persistent host of the routines of Async chains built without an
// owner. Never deactivated, so those chains survive scene loads.

#include "vantrel/ServiceObject.h"

namespace platform {
template <class C>
class TypeBuilder;
}

namespace vantrel {

class AsyncHelper final : public ServiceObject<AsyncHelper> {
 public:
  static constexpr const char* OBJECT_NAME = "AsyncHelper";
  static constexpr int EXEC_ORDER = -10000;
  static constexpr bool HIDDEN = false;
  static constexpr const char* DUPLICATE_WARNING = "";
  static constexpr bool ANY_REGISTERED_IS_DUPLICATE = true;

  /// The host, created on first use; nullptr once it has been destroyed
  /// (no second one is made until the next engine start).
  static AsyncHelper* I() { return LazyInstance(); }
  /// Load-time hook: forgets the previous run's host.
  static void Init() { ResetService(); }

  static void Describe(platform::TypeBuilder<AsyncHelper>&);
};

}  // namespace vantrel
