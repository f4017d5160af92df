#include "game/screens/ScoreLabel.h"

#include "platform/core/Object.h"
#include "platform/render/TextRenderer.h"
#include "platform/ui/Label.h"

namespace zarnock {

void ScoreLabel::OnCreated() {
  _worldText = GetObject()->GetComponent<platform::TextRenderer>();
  _uiText = GetObject()->GetComponent<platform::Label>();
}

void ScoreLabel::OnEnabled() {
  Changed().Subscribe(platform::Callback::Of<&ScoreLabel::Refresh>(this));
  Refresh();
}

void ScoreLabel::OnDisabled() { Changed().Unsubscribe(platform::Callback::Of<&ScoreLabel::Refresh>(this)); }

void ScoreLabel::Refresh() {
  std::string text = std::to_string(Value());
  if (platform::TextRenderer* world = _worldText.Get()) world->text = text;
  if (platform::Label* ui = _uiText.Get()) ui->SetText(std::move(text));
}

}  // namespace zarnock
