#pragma once
// Draws a sorted DrawList on an SDL renderer: the ShapeMesh's batches of
// shapes become one SDL_RenderGeometryRaw call each, texts come from
// SdlTextCache. Buffers are kept, so shapes do not allocate once warm. In
// the browser SdlGlesPainter draws the same mesh with WebGL's own calls.

#include <SDL2/SDL.h>

#include <memory>

#include "platform/backends/sdl/SdlGlesPainter.h"
#include "platform/backends/sdl/SdlTextCache.h"
#include "platform/render/DrawList.h"
#include "platform/render/Picture.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/ShapeMesh.h"

namespace platform {

class SdlPainter {
 public:
  explicit SdlPainter(SDL_Renderer* renderer);
  ~SdlPainter();

  /// Clears to the view's background and draws the list on a target of
  /// `width` x `height` pixels.
  void Paint(const DrawList& list, const RenderView& view, int width, int height);
  /// Reads the current target back (before it is presented).
  bool ReadPixels(Picture& out, int width, int height);
  /// Draw calls of the last painted frame (shape batches and texts).
  int DrawCalls() const { return _drawCalls; }

 private:
  void DrawShapes(const ShapeMesh::Batch& batch);
  void DrawText(const DrawCommand& cmd);

  SDL_Renderer* _renderer;
#if defined(__EMSCRIPTEN__)
  std::unique_ptr<SdlGlesPainter> _gles;  // the browser's way to draw, when it can
#endif
  SdlTextCache _text;  // pictures as surfaces for _gles's atlas, else as SDL textures
  ShapeMesh _mesh;
  int _drawCalls = 0;
};

}  // namespace platform
