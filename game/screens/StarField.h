#pragma once
// The space background: layers of small twinkling stars and a few faint
// nebula clouds behind everything in the world. It always fills the main
// camera's view, wherever the camera goes: each layer follows only part of
// the camera's motion (far layers less) and drifts slowly to the left in real
// time, so the field keeps moving while the game is slowed or stopped.
//
// The stars are laid out once, when the component is created, from its own
// `seed`; the shared random generator is left alone so that seeded runs play
// the same with or without a star field.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/DrawList.h"

namespace zarnock {

class StarField : public platform::Component, public platform::Drawable {
 public:
  /// How far, in world units, stars may lie beyond the view's edges, so that
  /// they slide in rather than appear.
  static constexpr float VIEW_MARGIN = 0.5f;
  /// Stars at least this big (world units) also get a four-pointed glint.
  static constexpr float GLINT_RADIUS = 0.035f;

  int starCount = 160;        // over all layers
  int layerCount = 3;         // at least 1
  float parallax = 0.3f;      // share of the camera's motion the nearest layer follows, in [0, 1]
  float driftSpeed = 0.25f;   // world units per real second of the nearest layer
  float minRadius = 0.012f;   // world units
  float maxRadius = 0.045f;   // world units
  platform::Color color{0.82f, 0.88f, 1.0f, 1.0f};
  int nebulaCount = 4;
  platform::Color nebulaColor{0.35f, 0.2f, 0.6f, 0.05f};
  int order = -100;           // draw order among world-space drawings
  int seed = 1;               // the layout's seed

  static void Describe(platform::TypeBuilder<StarField>& t);

  void Draw(platform::DrawList& list) override;

  /// Stars laid out (after creation).
  size_t StarCount() const { return _stars.size(); }

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  struct Star {
    platform::Vec2 place;  // position in the layer's tile, each in [0, 1)
    float depth;           // (0, 1]: 1 is the nearest layer
    float radius;          // world units
    float brightness;      // [0, 1]
    float twinkleRate;     // radians per second
    float twinklePhase;    // radians
  };
  struct Cloud {
    platform::Vec2 place;  // as Star::place
    float radius;          // world units
    platform::Color color;
  };

  void Layout();

  std::vector<Star> _stars;
  std::vector<Cloud> _clouds;
};

}  // namespace zarnock
