/*
 * Tracks the pointers over and pressing the button, shows that state as a colour on the image, and
 * runs the bound operations on a click. Handlers that change the state end in Refresh, which
 * derives the colour afresh from pressable, the pressing pointer and the hover count. Bindings are
 * checked once at creation, where problems are only logged.
 */
#include "platform/ui/Button.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"

namespace platform {

ZK_COMPONENT(Button, "Button");

void Button::Describe(TypeBuilder<Button>& t) {
  t.Field("onPress", &Button::onPress);
  t.Field("pressable", &Button::pressable);
  t.Field("normalColor", &Button::normalColor);
  t.Field("hoverColor", &Button::hoverColor);
  t.Field("pressedColor", &Button::pressedColor);
  t.Field("disabledColor", &Button::disabledColor);
  t.Field("image", &Button::image);
}

void Button::OnCreated() {
  if (!image) image = GetObject()->Find<Image>();
  CheckBindings();
}

void Button::CheckBindings() const {
  for (size_t i = 0; i < onPress.size(); ++i) {
    const ButtonBinding& b = onPress[i];
    const std::string who = "Button \"" + GetObject()->Name() + "\": click binding " + std::to_string(i);
    const Object* target = b.target.Get();
    if (!target) {
      Log::Error(who + " has no target object");
      continue;
    }
    bool found = false;
    for (const auto& c : target->Components()) found = found || (c->Type() && c->Type()->FindOperation(b.operation));
    if (!found) Log::Error(who + " calls \"" + b.operation + "\", which no component of \"" + target->Name() + "\" has");
  }
}

void Button::OnEnabled() { Refresh(); }

// Clears the pointer state, so a button disabled in mid-press does not come back looking pressed
// or hovered.
void Button::OnDisabled() {
  _hoverCount = 0;
  _pressedBy = NOT_PRESSED;
  Refresh();
}

void Button::SetPressable(bool on) {
  pressable = on;
  if (!on) _pressedBy = NOT_PRESSED;
  Refresh();
}

// The first match wins: not pressable, then pressed, then hovered, then normal. A pressed button
// that is also hovered shows pressedColor.
void Button::Refresh() {
  Image* img = image.Get();
  if (!img) return;
  img->SetStateColor(!pressable ? disabledColor : Pressed() ? pressedColor : Hovered() ? hoverColor : normalColor);
}

// Hovering is a count because several pointers can be over the button: with two inside, one
// leaving takes it from 2 to 1 and the hover colour stays.
void Button::OnPointerEnter(const PointerEvent&) {
  ++_hoverCount;
  Refresh();
}

void Button::OnPointerExit(const PointerEvent&) {
  if (_hoverCount > 0) --_hoverCount;
  Refresh();
}

// The first pointer down owns the press; further ones are ignored until it is released.
void Button::OnPointerDown(const PointerEvent& e) {
  if (!pressable || Pressed()) return;
  _pressedBy = e.pointerId;
  Refresh();
}

void Button::OnPointerUp(const PointerEvent& e) {
  if (e.pointerId != _pressedBy) return;
  _pressedBy = NOT_PRESSED;
  Refresh();
}

void Button::OnPointerClick(const PointerEvent&) {
  if (pressable) Click();
}

void Button::Click() {
  // The size is read again on each pass because an operation may add or remove bindings. A binding
  // without a target is logged and the following ones still run.
  for (size_t i = 0; i < onPress.size(); ++i) {
    // Copies: the operation may change the bindings.
    Object* target = onPress[i].target.Get();
    const std::string operation = onPress[i].operation, argument = onPress[i].argument;
    if (!target) {
      Log::Error("Button \"" + GetObject()->Name() + "\": click binding " + std::to_string(i) + " has no target object");
      continue;
    }
    if (!target->CallOperation(operation, argument))
      Log::Error("Button \"" + GetObject()->Name() + "\": no component of \"" + target->Name() + "\" has operation \"" +
                 operation + "\"");
  }
}

}  // namespace platform
