#include "game/screens/HideWhenShipDestroyed.h"

#include "game/gameplay/Player.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace zarnock {

using platform::Callback;

void HideWhenShipDestroyed::OnEnabled() {
  Player::onDestroyed.Subscribe(Callback::Of<&HideWhenShipDestroyed::HandleShipDestroyed>(this));
}

void HideWhenShipDestroyed::OnDisabled() {
  Player::onDestroyed.Unsubscribe(Callback::Of<&HideWhenShipDestroyed::HandleShipDestroyed>(this));
}

void HideWhenShipDestroyed::HandleShipDestroyed() { GetObject()->SetActive(false); }

ZK_COMPONENT(HideWhenShipDestroyed, "HideWhenShipDestroyed");

}  // namespace zarnock
