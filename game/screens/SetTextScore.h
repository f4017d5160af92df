#pragma once
// Shows the score in a label on its own object (a world text, a UI label, or
// both), refreshed on every score change while enabled and at once on enable.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
class Label;
class TextRenderer;
}  // namespace platform

namespace zarnock {

class SetTextScore : public platform::Component {
 public:
  static constexpr int EXEC_ORDER = 0;

  static void Describe(platform::TypeBuilder<SetTextScore>&) {}

  int ExecutionOrder() const override { return EXEC_ORDER; }
  void Refresh();

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  platform::Ref<platform::TextRenderer> _worldText;
  platform::Ref<platform::Label> _uiText;
};

}  // namespace zarnock
