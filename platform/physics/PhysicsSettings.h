#pragma once
// The physics settings of the content folder, <content>/PhysicsSettings.json:
//
//   { "layers":  ["Default", "Sticky", ...],   index = layer number (Layers)
//     "ignore":  [["Sticky", "Decor"], ["Decor", "*"], ...],
//     "gravity": [0, -9.81] }
//
// Every pair of layers collides unless an "ignore" entry names it; "*" stands
// for every layer. Gravity is world units per second squared; a body feels it
// times its gravityScale (default 0). Problems are logged with the file and
// place, and the entry at fault is left out.

#include <array>
#include <cstdint>

#include "platform/core/Json.h"
#include "platform/core/Layers.h"
#include "platform/core/Math.h"

namespace platform {

class PhysicsSettings {
 public:
  /// Everything collides, standard gravity.
  PhysicsSettings();
  /// Reads the running engine's content folder; a missing file gives defaults.
  static PhysicsSettings Load();
  /// Reads a parsed settings document; `file` names it in messages.
  static PhysicsSettings FromJson(const Json& json, const char* file);

  bool Collide(int layerA, int layerB) const {
    return layerA >= 0 && layerB >= 0 && layerA < Layers::MAX_LAYERS && layerB < Layers::MAX_LAYERS &&
           (_collides[layerA] >> layerB & 1u) != 0;
  }
  Vec2 Gravity() const { return _gravity; }

 private:
  void SetCollide(int layerA, int layerB, bool collide);
  std::array<uint32_t, Layers::MAX_LAYERS> _collides;
  Vec2 _gravity{0, -9.81f};
};

}  // namespace platform
