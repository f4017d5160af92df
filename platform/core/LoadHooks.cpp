#include "platform/core/LoadHooks.h"

#include <algorithm>
#include <vector>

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
  for (const auto& h : list) h.fn();
}

}  // namespace platform
