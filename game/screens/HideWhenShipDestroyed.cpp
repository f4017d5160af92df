/*
 * Listens for the session's ship-destroyed event while enabled and switches its own object off
 * when it comes.
 */
#include "game/screens/HideWhenShipDestroyed.h"

#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace zarnock {

using platform::Callback;

void HideWhenShipDestroyed::OnEnabled() {
  if (GameSession* session = _session.Get())
    session->onShipDestroyed.Subscribe(Callback::Of<&HideWhenShipDestroyed::HandleShipDestroyed>(this));
}

void HideWhenShipDestroyed::OnDisabled() {
  // Needs the same method and object as the subscription, or the session would keep a callback to
  // a disabled component.
  if (GameSession* session = _session.Get())
    session->onShipDestroyed.Unsubscribe(Callback::Of<&HideWhenShipDestroyed::HandleShipDestroyed>(this));
}

void HideWhenShipDestroyed::HandleShipDestroyed() { GetObject()->SetActive(false); }

ZK_COMPONENT(HideWhenShipDestroyed, "HideWhenShipDestroyed");

}  // namespace zarnock
