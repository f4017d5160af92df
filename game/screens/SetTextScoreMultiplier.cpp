#include "game/screens/SetTextScoreMultiplier.h"

#include "game/gameplay/ScoreController.h"

namespace zarnock {

platform::Event& SetTextScoreMultiplier::Changed() const { return ScoreController::onMultiplierChanged; }
int SetTextScoreMultiplier::Value() const { return ScoreController::Multiplier(); }

ZK_COMPONENT(SetTextScoreMultiplier, "SetTextScoreMultiplier");

}  // namespace zarnock
