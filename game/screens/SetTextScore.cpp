#include "game/screens/SetTextScore.h"

#include "game/gameplay/ScoreController.h"

namespace zarnock {

platform::Event& SetTextScore::Changed() const { return ScoreController::onScoreChanged; }
int SetTextScore::Value() const { return ScoreController::Score(); }

ZK_COMPONENT(SetTextScore, "SetTextScore");

}  // namespace zarnock
