#pragma once
// Text in the world at its object's world position. `size` is the line
// height in world units, multiplied by the object's world y scale. Text does
// not rotate with its object. In designer data the alignment is "left",
// "center" or "right".
//
// The tint multiplies the colour; animation drives it.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/DrawList.h"
#include "platform/render/Tintable.h"

namespace platform {

template <>
struct FieldTraits<TextAlign, void> {
  static void Load(const Json& j, TextAlign& out, FieldContext& ctx);
  static void Copy(const TextAlign& s, TextAlign& d, const CloneContext&) { d = s; }
};

class TextRenderer : public Component, public Drawable, public Tintable {
 public:
  std::string text;
  float size = 1;             // line height, world units
  Color color{1, 1, 1, 1};
  TextAlign alignment = TextAlign::Center;
  int order = 0;              // draw order among world-space drawings
  Color tint{1, 1, 1, 1};

  static void Describe(TypeBuilder<TextRenderer>& t);

  Color GetTint() const override { return tint; }
  void SetTint(Color c) override { tint = c; }
  void Draw(DrawList& list) override;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace platform
