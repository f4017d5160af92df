#include "game/screens/SetTextScoreMultiplier.h"

#include <string>

#include "game/gameplay/ScoreController.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/render/TextRenderer.h"
#include "platform/ui/Label.h"

namespace zarnock {

void SetTextScoreMultiplier::OnCreated() {
  _worldText = GetObject()->GetComponent<platform::TextRenderer>();
  _uiText = GetObject()->GetComponent<platform::Label>();
}

void SetTextScoreMultiplier::OnEnabled() {
  ScoreController::onMultiplierChanged.Subscribe(platform::Callback::Of<&SetTextScoreMultiplier::Refresh>(this));
  Refresh();
}

void SetTextScoreMultiplier::OnDisabled() {
  ScoreController::onMultiplierChanged.Unsubscribe(platform::Callback::Of<&SetTextScoreMultiplier::Refresh>(this));
}

void SetTextScoreMultiplier::Refresh() {
  std::string text = std::to_string(ScoreController::Multiplier());
  if (platform::TextRenderer* world = _worldText.Get()) world->text = text;
  if (platform::Label* ui = _uiText.Get()) ui->SetText(std::move(text));
}

ZK_COMPONENT(SetTextScoreMultiplier, "SetTextScoreMultiplier");

}  // namespace zarnock
