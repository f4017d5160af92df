/*
 * Writes the stored best score into the Label beside it at the moment of enabling; a best that
 * changes while the label is showing appears on the next enable.
 */
#include "game/screens/BestScoreLabel.h"

#include "game/gameplay/GameConfig.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/Label.h"

namespace zarnock {

// A best of 0 gives an empty text rather than "BEST 0".
std::string BestScoreLabel::TextFor(int best) { return best > 0 ? PREFIX + std::to_string(best) : std::string(); }

void BestScoreLabel::OnEnabled() {
  platform::Label* label = GetObject()->Find<platform::Label>();
  if (!label) {
    platform::Log::Error("BestScoreLabel on \"" + GetObject()->Name() + "\" needs a Label on the same object");
    return;
  }
  label->SetText(TextFor(GameConfig::HighScore()));
}

ZK_COMPONENT(BestScoreLabel, "BestScoreLabel");

}  // namespace zarnock
