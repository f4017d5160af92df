#pragma once
// Shows the score in a label on its own object (a world text, a UI label, or
// both), refreshed on every score change while enabled and at once on enable.

#include "game/screens/ScoreLabel.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class SetTextScore : public ScoreLabel {
 public:
  static void Describe(platform::TypeBuilder<SetTextScore>&) {}

 protected:
  platform::Event& Changed(GameSession& session) const override;
  int Value(const GameSession& session) const override;
};

}  // namespace zarnock
