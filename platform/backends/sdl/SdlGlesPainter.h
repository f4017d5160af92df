#pragma once
// Internal to the SDL backends: in the browser, where SDL's renderer draws
// with WebGL (OpenGL ES 2), the mesh is drawn with the GL calls themselves.
// SDL's geometry path copies one vertex per index and sets its vertex
// layout again for every draw, and each text is a texture and a draw of
// its own. Here the texts' pictures share one atlas texture and one
// program draws shapes (their colour, no texture read) and texts (the atlas
// tinted), so a frame uploads the mesh's vertices and indices as they are,
// sets the state once, and is one draw call (and one more for each text cut
// by a clip rectangle). Sampling is nearest and the blending SDL's, so the
// pixels are the ones SDL's renderer paints.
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
  /// Side of the text atlas in texels (less when the device allows less).
  static constexpr int ATLAS = 2048;

  /// Null when `renderer` does not draw with OpenGL ES 2 (with 32-bit
  /// indices) or the program cannot be made: SDL draws then.
  static std::unique_ptr<SdlGlesPainter> Make(SDL_Renderer* renderer);
  ~SdlGlesPainter();
  SdlGlesPainter(const SdlGlesPainter&) = delete;
  SdlGlesPainter& operator=(const SdlGlesPainter&) = delete;

  /// Clears to `background` and draws the built `mesh` on a target of
  /// `width` x `height` pixels, its texts from `text` (a cache of surfaces),
  /// counting the draw calls in `drawCalls`.
  void Paint(const ShapeMesh& mesh, SdlTextCache& text, Rgba8 background, int width, int height, int& drawCalls);

 private:
  SdlGlesPainter() = default;
  bool Init();
  /// Empties the atlas (a new generation).
  void ResetAtlas();
  /// Room for a picture of w x h texels plus a clear border; false when full.
  bool Allocate(int w, int h, int& x, int& y);
  /// Puts `e` in the atlas unless it is there; false when there is no room.
  bool Upload(const SdlTextCache::Entry& e);
  /// Makes the vertex buffers hold `meshVertices` and `quads` text quads.
  void Reserve(size_t meshVertices, size_t quads);

  unsigned _program = 0, _vertexBuffer = 0, _texCoordBuffer = 0, _indexBuffer = 0, _atlas = 0;
  int _pixels = -1, _sampler = -1;
  int _atlasSize = ATLAS;
  uint32_t _generation = 0;
  struct Shelf {
    int y, height, x;
  };
  std::vector<Shelf> _shelves;
  int _shelvesEnd = 0;  // the first row below the shelves
  std::vector<uint8_t> _rows;  // a picture's rows without their padding

  // The vertex buffers: the mesh from vertex 0, the texts' quads from
  // _textBase; the texture coordinates of the vertices below are -1 (a
  // shape's), set once.
  size_t _textBase = 0, _quadCapacity = 0;
  size_t _indexCapacity = 0;  // bytes
  std::vector<ShapeMesh::Vertex> _quads;
  std::vector<float> _quadTexCoords;
  std::vector<uint32_t> _order;  // the frame's indices in drawing order
  struct Text {
    const DrawCommand* cmd;
    const SdlTextCache::Entry* entry;
    TextPlacement at;
  };
  std::vector<Text> _texts;
  std::vector<size_t> _clipped;  // where in _order a clipped text's quad starts
  std::vector<const Text*> _clippedTexts;
};

}  // namespace platform

#endif
