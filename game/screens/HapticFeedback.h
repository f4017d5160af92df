#pragma once
// Vibrations of a phone in play: a short pulse when the ship's clump loses a
// part (lethal trash, a bullet, an explosion), a long one when the ship is
// destroyed. The player can turn them off in the settings; the choice is
// kept in the key-value store with the other settings (on by default, and
// on when there is no store).
//
//   { "type": "HapticFeedback" }   (in the gameplay scene)

#include "game/gameplay/GameSession.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class GameSession;

class HapticFeedback : public platform::Component, public SessionMember {
 public:
  static constexpr const char* SETTING_KEY = "haptics";
  /// Milliseconds of a lost part's pulse and of the ship's destruction.
  static constexpr int PART_LOST_MS = 30;
  static constexpr int SHIP_DESTROYED_MS = 300;

  static void Describe(platform::TypeBuilder<HapticFeedback>& t);

  static bool Enabled();
  /// Keeps the choice in the store (saved off the frame).
  static void SetEnabled(bool on);

 protected:
  void OnEnabled() override;
  void OnFrameUpdate() override;

 private:
  int _parts = 0;
  bool _destroyed = false;
};

/// The settings' switch for HapticFeedback: its Label reads "ON" or "OFF";
/// a Button on the same object calls Toggle.
class HapticsToggle : public platform::Component {
 public:
  static void Describe(platform::TypeBuilder<HapticsToggle>& t);
  void Toggle();

 protected:
  void OnEnabled() override;

 private:
  void Show();
};

}  // namespace zarnock
