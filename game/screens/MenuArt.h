#pragma once
// A piece of the menu's decoration (the game's own ship, trash, turret, TNT)
// kept at a place of the camera's view whatever the screen's shape: its
// object sits at `anchor` (fractions of the view: 0 left or bottom, 1 right
// or top; `portraitAnchor` on a screen taller than wide), at `scale` (or
// `portraitScale`) times its size, turning `spin` degrees a second. Anchors
// keep a piece clear of the view's edges and of the menu's buttons on every
// shape from 21:9 to 9:20. An upright screen less than `portraitMinAspect`
// times as high as wide (a tablet) has no room beside the menu: the piece
// hides there (its children go inactive).
//
//   { "type": "MenuArt", "anchor": [0.14, 0.4], "portraitAnchor": [0.3, 0.85],
//     "scale": 1.3, "portraitScale": 0.9, "spin": 6 }

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"

namespace zarnock {

class MenuArt : public platform::Component {
 public:
  platform::Vec2 anchor{0.5f, 0.5f};
  platform::Vec2 portraitAnchor{0.5f, 0.5f};
  float scale = 1;
  float portraitScale = 1;
  /// Degrees a second (real time), counter-clockwise.
  float spin = 0;
  float portraitMinAspect = 1.6f;

  static void Describe(platform::TypeBuilder<MenuArt>& t);

 protected:
  void OnEnabled() override;
  void OnFrameUpdate() override;

 private:
  void Place();
  float _angle = 0;
};

}  // namespace zarnock
