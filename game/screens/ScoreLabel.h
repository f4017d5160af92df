#pragma once
// Base of the HUD's number labels: shows a value of the score keeper in a
// label on its own object (a world text, a UI label, or both), refreshed on
// every change of that value while enabled and at once on enable.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace platform {
class Label;
class TextRenderer;
}  // namespace platform

namespace zarnock {

class ScoreLabel : public platform::Component {
 public:
  static constexpr int EXEC_ORDER = 0;

  int ExecutionOrder() const override { return EXEC_ORDER; }
  void Refresh();

 protected:
  /// The event that announces a change of the value.
  virtual platform::Event& Changed() const = 0;
  virtual int Value() const = 0;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  platform::Ref<platform::TextRenderer> _worldText;
  platform::Ref<platform::Label> _uiText;
};

}  // namespace zarnock
