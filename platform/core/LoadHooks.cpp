#include "platform/core/LoadHooks.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/core/Log.h"

namespace platform {

namespace {
struct Hook {
  int order;
  LoadHooks::Fn fn;
  std::string name;
};
std::vector<Hook>& List() {
  static std::vector<Hook> list;
  return list;
}
}  // namespace

void LoadHooks::Register(int order, Fn fn, std::string name) {
  auto& list = List();
  for (auto& h : list) {
    if (h.fn == fn) { h.order = order; return; }
  }
  list.push_back({order, fn, std::move(name)});
}

void LoadHooks::RunAll() {
  auto list = List();
  std::stable_sort(list.begin(), list.end(), [](const Hook& a, const Hook& b) { return a.order < b.order; });
  // An error escaping one hook is logged and the others still run: the
  // engine starts either way.
  for (const auto& h : list) {
    try {
      h.fn();
    } catch (const std::exception& e) {
      Log::Error("Exception in load-time hook " + h.name + ": " + e.what());
    } catch (...) {
      Log::Error("Unknown exception in load-time hook " + h.name);
    }
  }
}

}  // namespace platform
