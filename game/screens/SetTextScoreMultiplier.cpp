/*
 * Ties the label base to the session's multiplier; the event and the value must belong to the same
 * quantity.
 */
#include "game/screens/SetTextScoreMultiplier.h"


namespace zarnock {

platform::Event& SetTextScoreMultiplier::Changed(GameSession& session) const { return session.onMultiplierChanged; }
int SetTextScoreMultiplier::Value(const GameSession& session) const { return session.Multiplier(); }

ZK_COMPONENT(SetTextScoreMultiplier, "SetTextScoreMultiplier");

}  // namespace zarnock
