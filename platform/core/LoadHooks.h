#pragma once
// Load-time hooks: functions registered with an order value, run once by
// every engine start (ascending order, ties in registration order) before
// the first scene loads. Re-registering the same function keeps one entry.
// An error escaping a hook is logged; the remaining hooks still run.

#include <string>

namespace platform {

class LoadHooks {
 public:
  using Fn = void (*)();
  static void Register(int order, Fn fn, std::string name = {});
  static void RunAll();
};

}  // namespace platform

#ifndef ZK_CONCAT
#define ZK_CONCAT_INNER(a, b) a##b
#define ZK_CONCAT(a, b) ZK_CONCAT_INNER(a, b)
#endif
/// Registers a load-time hook at start-up: `ZK_LOAD_HOOK(-100, &KVS::Init);`
#define ZK_LOAD_HOOK(order, fn) \
  static const bool ZK_CONCAT(zk_load_hook_, __LINE__) = (::platform::LoadHooks::Register(order, fn, #fn), true)
