/*
 * Turns a list of flag conditions into one stored match result and copies that result onto the
 * active state of the target objects. The flow is listen, evaluate, apply: Refresh runs the three
 * in that order, while the listener handed to FlagController is ReviewFlags alone, which stops at
 * the stored result. _curFlags records what is registered right now, so listeners can be removed
 * correctly even after _conditions has been replaced.
 */
#include "vantrel/EnableChildrenByFlags.h"

#include <utility>

#include "vantrel/FlagController.h"

namespace vantrel {

ZK_COMPONENT(EnableChildrenByFlags, "EnableChildrenByFlags");

void EnableChildrenByFlags::Describe(platform::TypeBuilder<EnableChildrenByFlags>& t) {
  t.Field("_conditions", &EnableChildrenByFlags::_conditions);
  t.Field("_specificChildren", &EnableChildrenByFlags::_specificChildren);
  t.Operation("Refresh", &EnableChildrenByFlags::Refresh);
}

void EnableChildrenByFlags::SetConditions(std::vector<Conditions> conditions) {
  _conditions = std::move(conditions);
  UpdateFlagListeners();
}

void EnableChildrenByFlags::Refresh() {
  if (IsActive()) UpdateFlagListeners();
  ReviewFlags();
  EnableChildren();
}

void EnableChildrenByFlags::UpdateFlagListeners() {
  // The old registrations must go first: registering the same callback twice for one flag throws
  // NotSupportedError.
  DeregisterListeners();
  // The set merges flags shared between conditions, so a flag named in two of them is registered
  // once.
  for (const auto& c : _conditions) _curFlags.insert(c.flags.begin(), c.flags.end());
  const auto listener = platform::Callback::Of<&EnableChildrenByFlags::ReviewFlags>(this);
  for (const auto& flag : _curFlags) FlagController::RegisterListener(flag, listener);
}

void EnableChildrenByFlags::DeregisterListeners() {
  if (_curFlags.empty()) return;
  const auto listener = platform::Callback::Of<&EnableChildrenByFlags::ReviewFlags>(this);
  for (const auto& flag : _curFlags) FlagController::DeregisterListener(flag, listener);
  _curFlags.clear();
}

bool EnableChildrenByFlags::Evaluate(const Conditions& condition) {
  bool result;
  // With no flags listed, an Or gives false and an And gives true, before negate is applied.
  if (condition.type == Conditions::Type::Or) {
    result = false;
    for (const auto& flag : condition.flags) {
      if (FlagController::Check(flag)) { result = true; break; }
    }
  } else {
    result = true;
    for (const auto& flag : condition.flags) {
      if (!FlagController::Check(flag)) { result = false; break; }
    }
  }
  return condition.negate ? !result : result;
}

void EnableChildrenByFlags::ReviewFlags() {
  _matched = true;
  for (const auto& c : _conditions) {
    if (!Evaluate(c)) {
      _matched = false;
      return;
    }
  }
}

void EnableChildrenByFlags::EnableChildren() {
  if (_specificChildren.empty()) {
    platform::Object* o = GetObject();
    // By index: a child's hooks may re-parent objects while we walk.
    for (size_t i = 0; i < o->ChildCount(); ++i) o->Child(i)->SetActive(_matched);
    return;
  }
  for (const auto& target : _specificChildren) {
    if (platform::Object* t = target.Get()) t->SetActive(_matched);
  }
}

}  // namespace vantrel
