#pragma once
// Up and Down (or W and S) scroll the ScrollView on the same object by
// `step` canvas units a press, while it is shown and not covered by another
// screen: the credits read with the keyboard alone.
//
//   { "type": "KeyboardScroll", "step": 90 }

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class KeyboardScroll : public platform::Component {
 public:
  float step = 90;

  static void Describe(platform::TypeBuilder<KeyboardScroll>& t);

 protected:
  void OnFrameUpdate() override;
};

}  // namespace zarnock
