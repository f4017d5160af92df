#pragma once
// What the render facility hands a frame to: painting into the SDL window,
// the headless software renderer, or nothing ("null"). Backends live under
// platform/backends/ and register by name (Backends.h); a render backend
// only paints: the window's events are the window backend's.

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
  static constexpr const char* KIND = "render";
  virtual ~RenderBackend() = default;
  /// Draws a sorted list and shows it. With a non-empty `screenshotPath`,
  /// also writes the frame there as a PNG (an error is logged on failure).
  virtual void Present(const DrawList& list, const RenderView& view, const std::string& screenshotPath) = 0;
  /// The last presented frame; false when nothing has been presented.
  virtual bool ReadBack(Picture& out) = 0;
};

/// Paints nothing; a screenshot asked of it is an error.
class NullRenderBackend : public RenderBackend {
 public:
  void Present(const DrawList& list, const RenderView& view, const std::string& screenshotPath) override;
  bool ReadBack(Picture&) override { return false; }
};

}  // namespace platform
