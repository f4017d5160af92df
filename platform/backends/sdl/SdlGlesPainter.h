#pragma once
// Internal to the SDL backends: in the browser, where SDL's renderer draws
// with WebGL (OpenGL ES 2), the mesh is drawn with the GL calls themselves.
// SDL's geometry path copies one vertex per index and sets its vertex
// layout again for every draw; here a frame uploads the mesh's vertices and
// indices as they are, sets the layout once, and costs one indexed draw per
// run of shapes and one per text (a texture of SdlTextCache, bound through
// SDL). Shapes sample a white texture, so one program draws both, with the
// blending SDL uses: the pixels are the ones SDL's renderer paints.
//
// Only built for the browser; everywhere else SdlPainter draws through SDL.

#if defined(__EMSCRIPTEN__)

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/backends/sdl/SdlTextCache.h"
#include "platform/render/ShapeMesh.h"

namespace platform {

class SdlGlesPainter {
 public:
  /// Null when `renderer` does not draw with OpenGL ES 2 (with 32-bit
  /// indices) or the program cannot be made: SDL draws then.
  static std::unique_ptr<SdlGlesPainter> Make(SDL_Renderer* renderer);
  ~SdlGlesPainter();
  SdlGlesPainter(const SdlGlesPainter&) = delete;
  SdlGlesPainter& operator=(const SdlGlesPainter&) = delete;

  /// Clears to `background` and draws the built `mesh` on a target of
  /// `width` x `height` pixels, counting the draw calls in `drawCalls`.
  void Paint(const ShapeMesh& mesh, SdlTextCache& text, Rgba8 background, int width, int height, int& drawCalls);

 private:
  SdlGlesPainter() = default;
  bool Init();

  unsigned _program = 0, _vertexBuffer = 0, _indexBuffer = 0, _cornerBuffer = 0, _white = 0;
  int _projection = -1, _sampler = -1;
  size_t _vertexCapacity = 0, _indexCapacity = 0, _corners = 0;  // bytes, bytes, vertices
  std::vector<ShapeMesh::Vertex> _quads;  // the texts' quads of a frame
  std::vector<uint32_t> _quadIndices;
  struct Draw {
    uint32_t firstIndex, indexCount;
    const DrawCommand* text;  // null: shapes
    const SdlTextCache::Entry* entry;
    TextPlacement at;
  };
  std::vector<Draw> _draws;
};

}  // namespace platform

#endif
