#pragma once
// A filled and/or outlined shape in the world, drawn with its object's world
// transform (position, z rotation, x/y scale). Kinds:
//   Polygon  `points` in the object's local space (convex or concave, simple)
//   Circle   centred on the object, `radius` (an ellipse under uneven scale)
//   Box      centred on the object, `size`
// In designer data the kind is "polygon", "circle" or "box".
//
// The tint multiplies the fill and the outline colour; animation drives it.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/DrawList.h"
#include "platform/render/Tintable.h"

namespace platform {

enum class ShapeKind : uint8_t { Polygon, Circle, Box };

template <>
struct FieldTraits<ShapeKind, void> {
  static void Load(const Json& j, ShapeKind& out, FieldContext& ctx);
  static void Copy(const ShapeKind& s, ShapeKind& d, const CloneContext&) { d = s; }
};

class ShapeRenderer : public Component, public Drawable, public Tintable {
 public:
  ShapeKind shape = ShapeKind::Box;
  std::vector<Vec2> points;   // polygon vertices, local space
  float radius = 0.5f;        // circle radius, local units
  Vec2 size{1, 1};            // box width and height, local units
  Color fillColor{1, 1, 1, 1};
  Color outlineColor{1, 1, 1, 1};
  float outlineWidth = 0;     // world units; 0: no outline
  int order = 0;              // draw order among world-space drawings
  Color tint{1, 1, 1, 1};

  static void Describe(TypeBuilder<ShapeRenderer>& t);

  Color GetTint() const override { return tint; }
  void SetTint(Color color) override { tint = color; }
  void Draw(DrawList& list) override;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  std::vector<Vec2> _world;  // scratch: the shape's outline in world space
};

}  // namespace platform
