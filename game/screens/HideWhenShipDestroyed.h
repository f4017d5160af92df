#pragma once
// Deactivates its object when the ship is destroyed. The ship's object stays
// in the scene after its explosion (still the root of its clump), so its hull
// drawings sit on a child carrying this component and vanish with the blast.

#include "game/gameplay/GameSession.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class HideWhenShipDestroyed : public platform::Component, public SessionMember {
 public:
  static void Describe(platform::TypeBuilder<HideWhenShipDestroyed>&) {}

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void HandleShipDestroyed();
};

}  // namespace zarnock
