/*
 * Creates a UI root object and hangs rectangles under it or under one another, so a test states a
 * hierarchy in a few calls, parents first.
 */
#pragma once
// Builders for UI hierarchies in tests.

#include "platform/core/Object.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"

namespace testing_support {

inline platform::Object* MakeUIRoot(const char* name = "UIRoot") {
  platform::Object* o = platform::Object::Create(name);
  o->Add<platform::UIRoot>();
  return o;
}

/// An element with a UIRect under `parent`; with `withImage`, also an Image.
inline platform::UIRect* MakeElement(platform::Object* parent, const char* name, platform::Vec2 anchorFrom,
                                     platform::Vec2 anchorTo, platform::Vec2 sizeExtra,
                                     platform::Vec2 anchorOffset = {}, platform::Vec2 pivot = {0.5f, 0.5f},
                                     bool withImage = true) {
  platform::Object* o = platform::Object::Create(name);
  o->SetParent(parent, false);
  auto* r = o->Add<platform::UIRect>();
  r->anchorFrom = anchorFrom;
  r->anchorTo = anchorTo;
  // Added to the span between the anchors: with equal anchors it is the whole size, with anchors
  // apart a negative value leaves a margin, -40 giving 20 units a side.
  r->sizeExtra = sizeExtra;
  r->anchorOffset = anchorOffset;
  r->pivot = pivot;
  if (withImage) o->Add<platform::Image>();
  return r;
}

}  // namespace testing_support
