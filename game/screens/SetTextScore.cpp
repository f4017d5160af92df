#include "game/screens/SetTextScore.h"

#include <string>

#include "game/gameplay/ScoreController.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/render/TextRenderer.h"
#include "platform/ui/Label.h"

namespace zarnock {

void SetTextScore::OnCreated() {
  _worldText = GetObject()->GetComponent<platform::TextRenderer>();
  _uiText = GetObject()->GetComponent<platform::Label>();
}

void SetTextScore::OnEnabled() {
  ScoreController::onScoreChanged.Subscribe(platform::Callback::Of<&SetTextScore::Refresh>(this));
  Refresh();
}

void SetTextScore::OnDisabled() {
  ScoreController::onScoreChanged.Unsubscribe(platform::Callback::Of<&SetTextScore::Refresh>(this));
}

void SetTextScore::Refresh() {
  std::string text = std::to_string(ScoreController::Score());
  if (platform::TextRenderer* world = _worldText.Get()) world->text = text;
  if (platform::Label* ui = _uiText.Get()) ui->SetText(std::move(text));
}

ZK_COMPONENT(SetTextScore, "SetTextScore");

}  // namespace zarnock
