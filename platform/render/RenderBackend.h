#pragma once
// What the render facility hands a frame to: the SDL window or the headless
// software renderer. Backends live under platform/backends/.

#include <string>

#include "platform/core/Math.h"
#include "platform/render/DrawList.h"
#include "platform/render/Picture.h"

namespace platform {

/// How world space maps to the screen this frame.
struct RenderView {
  bool hasCamera = false;       // false: world-space commands are skipped
  Vec2 position;                // world centre of the view
  float angle = 0;              // camera z rotation, degrees
  float unitsPerPixel = 0.01f;  // world units per screen pixel
  Color background{0, 0, 0, 1};
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  /// Step 4: read window and input events (window backend).
  virtual void PollEvents() {}
  /// Draws a sorted list and shows it. With a non-empty `screenshotPath`,
  /// also writes the frame there as a PNG (an error is logged on failure).
  virtual void Present(const DrawList& list, const RenderView& view, const std::string& screenshotPath) = 0;
  /// The last presented frame; false when nothing has been presented.
  virtual bool ReadBack(Picture& out) = 0;
};

}  // namespace platform
