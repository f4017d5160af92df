#pragma once
// An on-screen touch button: while a pointer holds it, its direction counts
// towards the steering axes (GameplayInput) and `_enableWhenActive` is shown.
// Only the pointer that pressed it can release it.

#include <vector>

#include "game/gameplay/GameSession.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

/// x: rotational contribution, y: vertical contribution.
struct IntVec2 {
  int x = 0;
  int y = 0;
  template <class V>
  void Visit(V& v) {
    v("x", x);
    v("y", y);
  }
};

class MobileInputButton : public platform::Component, public SessionMember {
 public:
  static void Describe(platform::TypeBuilder<MobileInputButton>& t);

  // The rules' class-wide names, read from the session of the scene in play
  // (GameSession::Current()); the game's own code asks its session.

  /// True once any on-screen button has been created in the current game.
  static bool Active();
  /// The buttons of the current game held now, in the order they were
  /// pressed (none without a game session).
  static const std::vector<MobileInputButton*>& ActiveInputs();

  IntVec2 Direction() const { return _direction; }
  bool IsHeld() const { return _isActive; }

  void OnPointerDown(const platform::PointerEvent& e) override;
  void OnPointerEnter(const platform::PointerEvent& e) override;
  void OnPointerUp(const platform::PointerEvent& e) override;
  void OnPointerExit(const platform::PointerEvent& e) override;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void Press(int pointerId);
  void Release(int pointerId);
  void Refresh();

  IntVec2 _direction;
  platform::Ref<platform::Object> _enableWhenActive;
  /// The game whose steering this button adds to.
  int _pointerId = 0;
  bool _isActive = false;
};

}  // namespace zarnock
