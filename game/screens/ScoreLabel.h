#pragma once
// Base of the HUD's number labels: shows a value of the game session's score
// in a label on its own object (a world text, a UI label, or both), refreshed
// on every change of that value while enabled and at once on enable. Without
// a session the label keeps its text.

#include <string>

#include "game/gameplay/GameSession.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace platform {
class Label;
class TextRenderer;
}  // namespace platform

namespace zarnock {

class ScoreLabel : public platform::Component, public SessionMember {
 public:
  static constexpr int EXEC_ORDER = 0;

  int ExecutionOrder() const override { return EXEC_ORDER; }
  void Refresh();

 protected:
  /// The event that announces a change of the value.
  virtual platform::Event& Changed(GameSession& session) const = 0;
  virtual int Value(const GameSession& session) const = 0;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  platform::Ref<platform::TextRenderer> _worldText;
  platform::Ref<platform::Label> _uiText;
};

}  // namespace zarnock
