/*
 * Renders frames in memory and registers itself as the "software" backend. Present turns the draw
 * list into mesh batches and paints them in batch order, shapes through the rasterizer and texts
 * through DrawText. The finished frame stays in place until the next Present, so ReadBack can copy
 * it without a screenshot having been asked for.
 */
#include "platform/backends/software/SoftwareBackend.h"

#include "platform/core/Backends.h"
#include "platform/render/Screen.h"

namespace platform {

namespace {
std::unique_ptr<RenderBackend> MakeSoftware(BackendContext&) { return std::make_unique<SoftwareBackend>(); }
}  // namespace

ZK_BACKEND(RenderBackend, "software", &MakeSoftware);

SoftwareBackend::SoftwareBackend() = default;

void SoftwareBackend::Present(const DrawList& list, const RenderView& view, const std::string& screenshotPath) {
  const int w = Screen::Width(), h = Screen::Height();
  if (w != _frame.Width() || h != _frame.Height()) _frame.Resize(w, h);
  _mesh.Build(list, view, w, h);
  Rgba8 background = ToRgba8(view.background);
  background.a = 255;
  _frame.Clear(background);
  _drawCalls = 0;
  for (const ShapeMesh::Batch& batch : _mesh.Batches()) {
    // A text counts even when DrawText then finds nothing to paint.
    ++_drawCalls;
    if (batch.text) DrawText(*batch.text);
    else _frame.FillBatch(_mesh, batch);
  }
  _text.EndFrame();
  _presented = true;
  if (!screenshotPath.empty()) {
    _frame.ReadPixels(_shot);
    _shot.WritePng(screenshotPath);
  }
}

void SoftwareBackend::DrawText(const DrawCommand& cmd) {
  TextPlacement at;
  if (!_mesh.PlaceText(cmd, at)) return;
  const SdlTextCache::Entry* e = _text.Get(_mesh.TextOf(cmd), at.pixelHeight);
  if (!e || !e->surface) return;
  // Unclipped text may use the whole frame; a clipped one replaces these bounds with its own.
  SoftwareRasterizer::Clip clip{0, 0, _frame.Width(), _frame.Height()};
  if (at.clipped) clip = {at.clipX0, at.clipY0, at.clipX1, at.clipY1};
  const SDL_Surface* s = e->surface;
  _frame.DrawCoverage(static_cast<const uint32_t*>(s->pixels), s->w, s->h, s->pitch, at.Quad(s->w, s->h),
                      ToRgba8(cmd.color), clip);
}

bool SoftwareBackend::ReadBack(Picture& out) {
  // Before the first Present there is no picture, and `out` is left as it was.
  if (!_presented) return false;
  _frame.ReadPixels(out);
  return true;
}

}  // namespace platform
