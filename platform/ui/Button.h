#pragma once
// A clickable element. A click (press and release of the same pointer over
// it) calls every binding of `onPress` in order: the named operation, with
// its string argument, on every component of the target object that has it
// (Object::CallOperation). The button's Image shows normalColor, hoverColor
// while a pointer is over it, pressedColor while pressed, disabledColor
// when not pressable (multiplied into the image's own colour).
//
// A binding whose operation no component of its target has is reported
// when the button is created, and again (with nothing called) on click.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

class Image;

struct ButtonBinding {
  Ref<Object> target;
  std::string operation;
  std::string argument;
  template <class V>
  void Visit(V& v) {
    v("target", target);
    v("operation", operation);
    v("argument", argument);
  }
};

class Button : public Component {
 public:
  std::vector<ButtonBinding> onPress;
  bool pressable = true;
  Color normalColor{1, 1, 1, 1};
  Color hoverColor{0.92f, 0.92f, 0.92f, 1};
  Color pressedColor{0.75f, 0.75f, 0.75f, 1};
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
  /// The image to colour; the Image on the same object when not set.
  Ref<Image> image;

  static void Describe(TypeBuilder<Button>& t);

  void SetPressable(bool on);
  bool Hovered() const { return _hoverCount > 0; }
  bool Pressed() const { return _pressedBy != NOT_PRESSED; }
  /// Calls the bindings, as a click does (also when not pressable).
  void Click();

  void OnPointerEnter(const PointerEvent& e) override;
  void OnPointerExit(const PointerEvent& e) override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerClick(const PointerEvent& e) override;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  static constexpr int NOT_PRESSED = -1000;
  void CheckBindings() const;
  void Refresh();
  int _hoverCount = 0;
  int _pressedBy = NOT_PRESSED;
};

}  // namespace platform
