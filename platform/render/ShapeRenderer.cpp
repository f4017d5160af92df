/*
 * Registers the component's fields with the type system and turns its shape into draw commands
 * when Draw is called. The local outline goes through the object's scale, z rotation and position
 * into a scratch buffer, which the fill and outline commands then share. Evenly scaled circles
 * bypass that buffer and go out as circle commands. Enabling adds the component to the draw
 * registry and disabling removes it.
 */
#include "platform/render/ShapeRenderer.h"

#include <cmath>

#include "platform/core/Object.h"

namespace platform {

ZK_COMPONENT(ShapeRenderer, "ShapeRenderer");

namespace {

constexpr int ELLIPSE_SEGMENTS = 40;

// Alpha is multiplied as well, so a fill alpha of 0.5 under a tint alpha of 0.5 gives 0.25.
Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

void FieldTraits<ShapeKind, void>::Load(const Json& j, ShapeKind& out, FieldContext& ctx) {
  LoadEnum(j, out, ctx, {{"polygon", ShapeKind::Polygon}, {"circle", ShapeKind::Circle}, {"box", ShapeKind::Box}}, true);
}

void ShapeRenderer::Describe(TypeBuilder<ShapeRenderer>& t) {
  t.Field("shape", &ShapeRenderer::shape);
  t.Field("points", &ShapeRenderer::points);
  t.Field("radius", &ShapeRenderer::radius);
  t.Field("size", &ShapeRenderer::size);
  t.Field("fillColor", &ShapeRenderer::fillColor);
  t.Field("outlineColor", &ShapeRenderer::outlineColor);
  t.Field("outlineWidth", &ShapeRenderer::outlineWidth);
  t.Field("order", &ShapeRenderer::order);
  t.Field("tint", &ShapeRenderer::tint);
}

void ShapeRenderer::OnEnabled() { DrawRegistry::Add(this); }
void ShapeRenderer::OnDisabled() { DrawRegistry::Remove(this); }

void ShapeRenderer::Draw(DrawList& list) {
  const Object* o = GetObject();
  if (!o) return;
  Color fill = Multiply(fillColor, tint);
  Color line = Multiply(outlineColor, tint);
  bool drawFill = fill.a > 0;
  bool drawLine = line.a > 0 && outlineWidth > 0;
  if (!drawFill && !drawLine) return;

  Vec2 pos = o->Position().XY();
  Vec3 scale3 = o->WorldScale();
  Vec2 scale{scale3.x, scale3.y};
  float rad = o->ZAngle() * DEG2RAD;
  float c = std::cos(rad), s = std::sin(rad);
  // Scale must come before rotation: at scale (2, 1) and 90 degrees, local (1, 0) becomes (2, 0),
  // then lands at pos + (0, 2).
  auto toWorld = [&](Vec2 p) {
    p = {p.x * scale.x, p.y * scale.y};
    return Vec2{pos.x + p.x * c - p.y * s, pos.y + p.x * s + p.y * c};
  };

  _world.clear();
  switch (shape) {
    case ShapeKind::Circle: {
      float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
      // The tolerance is relative to the larger scale: 100 and 100.005 differ by less than 0.01
      // and count as even. Absolute values let a mirrored object keep the circle path.
      if (std::fabs(sx - sy) <= 1e-4f * std::max(sx, sy)) {
        float r = radius * sx;
        if (drawFill) list.Circle(pos, r, fill, order);
        if (drawLine) list.CircleOutline(pos, r, line, outlineWidth, order);
        return;
      }
      for (int i = 0; i < ELLIPSE_SEGMENTS; ++i) {
        float a = 2 * PI * static_cast<float>(i) / ELLIPSE_SEGMENTS;
        _world.push_back(toWorld({radius * std::cos(a), radius * std::sin(a)}));
      }
      break;
    }
    case ShapeKind::Box: {
      Vec2 h = size * 0.5f;
      _world.push_back(toWorld({-h.x, -h.y}));
      _world.push_back(toWorld({h.x, -h.y}));
      _world.push_back(toWorld({h.x, h.y}));
      _world.push_back(toWorld({-h.x, h.y}));
      break;
    }
    case ShapeKind::Polygon:
      for (Vec2 p : points) _world.push_back(toWorld(p));
      break;
  }
  if (drawFill) list.Polygon(_world, fill, order);
  // The width is passed on without the object's scale, so enlarging the object does not thicken
  // its outline.
  if (drawLine) list.PolygonOutline(_world, line, outlineWidth, order);
}

}  // namespace platform
