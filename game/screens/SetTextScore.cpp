/*
 * Ties the label base to the session's score by pairing its change event with its value.
 */
#include "game/screens/SetTextScore.h"


namespace zarnock {

platform::Event& SetTextScore::Changed(GameSession& session) const { return session.onScoreChanged; }
int SetTextScore::Value(const GameSession& session) const { return session.Score(); }

ZK_COMPONENT(SetTextScore, "SetTextScore");

}  // namespace zarnock
