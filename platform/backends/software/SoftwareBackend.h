#pragma once
// Internal to the backends: the headless renderer ("software" render
// backend). The frame's ShapeMesh is painted by our own rasterizer into
// memory sized to the Screen, text is tinted from SDL2_ttf pictures. Needs no
// display and no video subsystem; once warm a frame allocates nothing (apart
// from texts seen for the first time).

#include <string>

#include "platform/backends/sdl/SdlTextCache.h"
#include "platform/backends/software/SoftwareRasterizer.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/ShapeMesh.h"

namespace platform {

class SoftwareBackend : public RenderBackend {
 public:
  SoftwareBackend();

  void Present(const DrawList& list, const RenderView& view, const std::string& screenshotPath) override;
  bool ReadBack(Picture& out) override;
  /// Draw calls of the last frame (shape batches and texts).
  int DrawCalls() const { return _drawCalls; }

 private:
  void DrawText(const DrawCommand& cmd);

  ShapeMesh _mesh;
  SoftwareRasterizer _frame;
  SdlTextCache _text{nullptr};
  Picture _shot;  // reused for screenshots
  int _drawCalls = 0;
  bool _presented = false;
};

}  // namespace platform
