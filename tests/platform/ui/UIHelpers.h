#pragma once
// Builders for UI hierarchies in tests.

#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"

namespace testing_support {

inline platform::Object* MakeCanvas(const char* name = "Canvas") {
  platform::Object* o = platform::Object::Create(name);
  o->AddComponent<platform::Canvas>();
  return o;
}

/// An element with a UIRect under `parent`; with `withImage`, also an Image.
inline platform::UIRect* MakeElement(platform::Object* parent, const char* name, platform::Vec2 anchorMin,
                                     platform::Vec2 anchorMax, platform::Vec2 sizeDelta,
                                     platform::Vec2 anchoredPosition = {}, platform::Vec2 pivot = {0.5f, 0.5f},
                                     bool withImage = true) {
  platform::Object* o = platform::Object::Create(name);
  o->SetParent(parent, false);
  auto* r = o->AddComponent<platform::UIRect>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->sizeDelta = sizeDelta;
  r->anchoredPosition = anchoredPosition;
  r->pivot = pivot;
  if (withImage) o->AddComponent<platform::Image>();
  return r;
}

}  // namespace testing_support
