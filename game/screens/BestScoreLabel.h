#pragma once
// Shows the stored best score ("BEST 120") in a label on its own object when
// enabled; shows nothing before the first scored game.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class BestScoreLabel : public platform::Component {
 public:
  static constexpr const char* PREFIX = "BEST ";

  static void Describe(platform::TypeBuilder<BestScoreLabel>&) {}
  /// The text for a best score: "" for 0 or less.
  static std::string TextFor(int best);

 protected:
  void OnEnabled() override;
};

}  // namespace zarnock
