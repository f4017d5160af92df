/*
 * Paints one frame: the ShapeMesh turns the draw list into vertices, indices and ordered batches,
 * the target is cleared, and the batches are drawn in turn, shapes from the mesh and texts as
 * tinted textures from the text cache. In the browser the WebGL painter, if it could be made,
 * draws the same mesh instead. The mesh must be built before DrawShapes or DrawText runs, since
 * both read it.
 */
#include "platform/backends/sdl/SdlPainter.h"

#include <cmath>

#include "platform/core/Log.h"

namespace platform {

static_assert(sizeof(Rgba8) == sizeof(SDL_Color) && alignof(Rgba8) == alignof(SDL_Color),
              "mesh colours are handed to SDL as SDL_Color");

#if defined(__EMSCRIPTEN__)
// _gles must be set before _text, which the member order in the header ensures. With _gles the
// cache gets a null renderer and so keeps surfaces, which the atlas needs, instead of textures.
SdlPainter::SdlPainter(SDL_Renderer* renderer)
    : _renderer(renderer), _gles(SdlGlesPainter::Make(renderer)), _text(_gles ? nullptr : renderer) {}
#else
SdlPainter::SdlPainter(SDL_Renderer* renderer) : _renderer(renderer), _text(renderer) {}
#endif

SdlPainter::~SdlPainter() = default;

void SdlPainter::Paint(const DrawList& list, const RenderView& view, int width, int height) {
  _mesh.Build(list, view, width, height);
  _drawCalls = 0;

  Rgba8 bg = ToRgba8(view.background);
#if defined(__EMSCRIPTEN__)
  if (_gles) {
    _gles->Paint(_mesh, _text, bg, width, height, _drawCalls);
    _text.EndFrame();
    return;
  }
#endif
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(_renderer, bg.r, bg.g, bg.b, 255);
  SDL_RenderClear(_renderer);
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);

  for (const ShapeMesh::Batch& batch : _mesh.Batches()) {
    if (batch.text) DrawText(*batch.text);
    else DrawShapes(batch);
  }
  _text.EndFrame();
}

void SdlPainter::DrawShapes(const ShapeMesh::Batch& batch) {
  const auto& v = _mesh.Vertices();
  const int stride = static_cast<int>(sizeof(ShapeMesh::Vertex));
  ++_drawCalls;
  // Each batch passes the full vertex array with only its own slice of the indices, which count
  // from the start of that array.
  if (SDL_RenderGeometryRaw(_renderer, nullptr, &v[0].x, stride, reinterpret_cast<const SDL_Color*>(&v[0].color), stride,
                            nullptr, 0, static_cast<int>(v.size()), _mesh.Indices().data() + batch.firstIndex,
                            static_cast<int>(batch.indexCount), sizeof(uint32_t)) != 0) {
    static bool reported = false;
    if (!reported) Log::Error(std::string("render: drawing shapes failed (") + SDL_GetError() + ")");
    reported = true;
  }
}

void SdlPainter::DrawText(const DrawCommand& cmd) {
  TextPlacement at;
  if (!_mesh.PlaceText(cmd, at)) return;
  const SdlTextCache::Entry* e = _text.Get(_mesh.TextOf(cmd), at.pixelHeight);
  if (!e || !e->texture) return;
  Rect q = at.Quad(e->width, e->height);
  SDL_FRect dst{q.x, q.y, q.width, q.height};
  if (at.clipped) {
    SDL_Rect r{at.clipX0, at.clipY0, at.clipX1 - at.clipX0, at.clipY1 - at.clipY0};
    SDL_RenderSetClipRect(_renderer, &r);
  }
  Rgba8 c = ToRgba8(cmd.color);
  // The cached picture is white, so multiplying by the colour gives the text's colour. The texture
  // keeps these values, so they are set before each draw.
  SDL_SetTextureColorMod(e->texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(e->texture, c.a);
  ++_drawCalls;
  SDL_RenderCopyF(_renderer, e->texture, nullptr, &dst);
  // The clip rectangle is renderer state and would cut the batches that follow.
  if (at.clipped) SDL_RenderSetClipRect(_renderer, nullptr);
}

bool SdlPainter::ReadPixels(Picture& out, int width, int height) {
  out.width = width;
  out.height = height;
  out.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  // A null rect reads the whole target, so width and height must be its real size. Rows are
  // packed: 640 pixels give a pitch of 1920 bytes.
  if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGB24, out.rgb.data(), width * 3) != 0) {
    Log::Error(std::string("render: cannot read the frame back (") + SDL_GetError() + ")");
    out.width = out.height = 0;
    out.rgb.clear();
    return false;
  }
  return true;
}

}  // namespace platform
