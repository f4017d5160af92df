/*
 * Watches the session frame by frame and turns changes into vibrations: a drop in the number of
 * parts on the ship gives a short pulse, its destruction a long one. HapticsToggle flips the
 * stored setting, which is read again at the moment a pulse is due, so a change takes effect at
 * once.
 */
#include "game/screens/HapticFeedback.h"

#include "game/gameplay/GameSession.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/Haptics.h"
#include "platform/core/Object.h"
#include "platform/ui/Label.h"
#include "vantrel/KVS.h"

namespace zarnock {

ZK_COMPONENT(HapticFeedback, "HapticFeedback");
ZK_COMPONENT(HapticsToggle, "HapticsToggle");

void HapticFeedback::Describe(platform::TypeBuilder<HapticFeedback>&) {}

bool HapticFeedback::Enabled() {
  return !vantrel::KVS::Configured() || vantrel::KVS::GetInt(SETTING_KEY, 1) != 0;
}

void HapticFeedback::SetEnabled(bool on) {
  // Without a store the choice cannot be kept, so Enabled goes on answering true.
  if (!vantrel::KVS::Configured()) return;
  vantrel::KVS::SetInt(SETTING_KEY, on ? 1 : 0);
  vantrel::KVS::SaveInBackground();
}

void HapticFeedback::OnEnabled() {
  // Starting from 0 means the first frame cannot look like a loss, whatever the ship already
  // carries.
  _parts = 0;
  _destroyed = false;
}

void HapticFeedback::OnFrameUpdate() {
  GameSession* session = _session.Get();
  if (!session) return;
  if (session->ShipDestroyed()) {
    if (!_destroyed && Enabled()) platform::Haptics::Vibrate(SHIP_DESTROYED_MS);
    // Set even when vibration is off, so switching it on afterwards does not set off a late pulse.
    _destroyed = true;
    return;
  }
  const Player* ship = session->Ship();
  const Sticky* tree = ship ? ship->Sticky() : nullptr;
  const int parts = tree ? tree->NumDescendents() : 0;
  // Losing several parts within one frame, say from 5 to 2, gives a single pulse.
  if (parts < _parts && Enabled()) platform::Haptics::Vibrate(PART_LOST_MS);
  _parts = parts;
}

void HapticsToggle::Describe(platform::TypeBuilder<HapticsToggle>& t) { t.Operation("Toggle", &HapticsToggle::Toggle); }

void HapticsToggle::OnEnabled() { Show(); }

void HapticsToggle::Toggle() {
  HapticFeedback::SetEnabled(!HapticFeedback::Enabled());
  Show();
}

void HapticsToggle::Show() {
  platform::Label* label = GetObject()->FindInSubtree<platform::Label>();
  if (label) label->SetText(HapticFeedback::Enabled() ? "ON" : "OFF");
}

}  // namespace zarnock
