#pragma once
// A filled rectangle with optionally rounded corners, the size of its UIRect,
// with an optional outline drawn inside its edge (`outlineWidth` canvas
// units of `outlineColor`: a ring that shows over anything behind it).
// Drawn colour = color x tint (animation) x state colour (a Button); the
// outline takes the tint and state colour too.
// With `catchesPointer` it receives pointer notifications (the default).

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Tintable.h"

namespace platform {

class Image : public Component, public Tintable {
 public:
  Color color{1, 1, 1, 1};
  /// Corner radius in canvas units (0: square corners).
  float cornerRadius = 0;
  Color outlineColor{1, 1, 1, 1};
  /// UIRoot units; 0: no outline.
  float outlineWidth = 0;
  bool catchesPointer = true;
  Color tint{1, 1, 1, 1};

  static void Describe(TypeBuilder<Image>& t);

  Color GetTint() const override { return tint; }
  void SetTint(Color c) override { tint = c; }
  /// The look a Button gives its image (hover, pressed, disabled).
  void SetStateColor(Color c) { _stateColor = c; }
  Color StateColor() const { return _stateColor; }
  /// color x tint x state colour.
  Color DrawColor() const;
  /// outlineColor x tint x state colour.
  Color OutlineDrawColor() const;

 private:
  Color _stateColor{1, 1, 1, 1};
};

}  // namespace platform
