#pragma once
// Shows or hides its object's direct children (or a chosen list of objects)
// by flag conditions, for example parts of the interface only on phones.
//
// Every condition must hold (a condition is an And or an Or over its flags,
// optionally inverted); no conditions at all match. The targets are set on
// enable, on Refresh and whenever the object's children change, so a child
// added later takes the current state as it arrives. A flag change only
// re-evaluates the match: the targets follow at the next of those points.

#include <set>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace vantrel {

class EnableChildrenByFlags : public platform::Component {
 public:
  struct Conditions {
    enum class Type { And = 0, Or = 1 };
    /// Inverts this condition's result (designer field "not").
    bool negate = false;
    Type type = Type::And;
    std::vector<std::string> flags;

    template <class V>
    void Visit(V& v) {
      v("not", negate);
      v("type", type);
      v("flags", flags);
    }
  };

  const std::vector<Conditions>& GetConditions() const { return _conditions; }
  /// Stores the conditions and listens to their flags from now on, enabled
  /// or not; neither re-evaluates nor applies them (Refresh does).
  void SetConditions(std::vector<Conditions> conditions);
  /// Re-listens (when active and enabled), re-evaluates and applies.
  void Refresh();
  /// The result of the last evaluation.
  bool Matched() const { return _matched; }

  static void Describe(platform::TypeBuilder<EnableChildrenByFlags>& t);

 protected:
  void OnEnabled() override { Refresh(); }
  void OnDisabled() override { DeregisterListeners(); }
  void OnChildrenChanged() override { EnableChildren(); }

 private:
  void UpdateFlagListeners();
  void DeregisterListeners();
  void ReviewFlags();
  void EnableChildren();
  static bool Evaluate(const Conditions& condition);

  std::vector<Conditions> _conditions;
  std::vector<platform::Ref<platform::Object>> _specificChildren;
  bool _matched = false;
  std::set<std::string> _curFlags;
};

}  // namespace vantrel
