/*
 * Looks up the labels once at creation, then follows the event that the subclass names, from
 * enable to disable. Subscribing and unsubscribing use the same callback, so the two must stay a
 * pair.
 */
#include "game/screens/ScoreLabel.h"

#include "platform/core/Object.h"
#include "platform/render/TextRenderer.h"
#include "platform/ui/Label.h"

namespace zarnock {

void ScoreLabel::OnCreated() {
  _worldText = GetObject()->Find<platform::TextRenderer>();
  _uiText = GetObject()->Find<platform::Label>();
}

void ScoreLabel::OnEnabled() {
  GameSession* session = _session.Get();
  if (!session) return;
  Changed(*session).Subscribe(platform::Callback::Of<&ScoreLabel::Refresh>(this));
  // The event tells only of later changes, so the current value is written here.
  Refresh();
}

void ScoreLabel::OnDisabled() {
  if (GameSession* session = _session.Get())
    Changed(*session).Unsubscribe(platform::Callback::Of<&ScoreLabel::Refresh>(this));
}

void ScoreLabel::Refresh() {
  const GameSession* session = _session.Get();
  if (!session) return;
  std::string text = std::to_string(Value(*session));
  if (platform::TextRenderer* world = _worldText.Get()) world->text = text;
  // The UI label comes last because it takes the string by move.
  if (platform::Label* ui = _uiText.Get()) ui->SetText(std::move(text));
}

}  // namespace zarnock
