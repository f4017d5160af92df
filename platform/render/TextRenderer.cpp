/*
 * Registers the text component's fields and, on Draw, submits one text command in the tinted
 * colour at the object's world position. Empty or fully transparent text submits nothing.
 */
#include "platform/render/TextRenderer.h"

#include <cmath>

#include "platform/core/Object.h"

namespace platform {

ZK_COMPONENT(TextRenderer, "TextRenderer");

void FieldTraits<TextAlign, void>::Load(const Json& j, TextAlign& out, FieldContext& ctx) {
  LoadEnum(j, out, ctx, {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}}, true);
}

void TextRenderer::Describe(TypeBuilder<TextRenderer>& t) {
  t.Field("text", &TextRenderer::text);
  t.Field("size", &TextRenderer::size);
  t.Field("color", &TextRenderer::color);
  t.Field("alignment", &TextRenderer::alignment);
  t.Field("order", &TextRenderer::order);
  t.Field("tint", &TextRenderer::tint);
}

void TextRenderer::OnEnabled() { DrawRegistry::Add(this); }
void TextRenderer::OnDisabled() { DrawRegistry::Remove(this); }

void TextRenderer::Draw(DrawList& list) {
  const Object* o = GetObject();
  if (!o || text.empty()) return;
  Color c{color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
  if (c.a <= 0) return;
  // The absolute value keeps the height from going negative on a mirrored object: size 0.5 at y
  // scale -2 gives 1. The x scale has no influence.
  float height = size * std::fabs(o->WorldScale().y);
  list.Text(text, o->Position().XY(), height, c, alignment, order);
}

}  // namespace platform
