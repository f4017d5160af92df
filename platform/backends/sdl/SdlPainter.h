#pragma once
// Draws a sorted DrawList on an SDL renderer (the window's, or a software
// renderer on a surface): shapes become coloured triangles sent in as few
// SDL_RenderGeometry calls as the text between them allows; text comes from
// SdlTextCache. Scratch buffers are kept, so shapes do not allocate once warm.

#include <SDL2/SDL.h>

#include <vector>

#include "platform/backends/sdl/SdlTextCache.h"
#include "platform/core/Math.h"
#include "platform/render/DrawList.h"
#include "platform/render/Picture.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Triangulator.h"

namespace platform {

class SdlPainter {
 public:
  /// Largest miter of a polygon outline, in half widths.
  static constexpr float MITER_LIMIT = 3.0f;
  /// Largest distance, in pixels, between a curve and its polygon.
  static constexpr float CURVE_TOLERANCE = 0.25f;
  /// Width in pixels over which shape edges fade out (anti-aliasing).
  static constexpr float AA_FRINGE = 1.0f;

  explicit SdlPainter(SDL_Renderer* renderer);

  /// Clears to the view's background and draws the list on a target of
  /// `width` x `height` pixels.
  void Paint(const DrawList& list, const RenderView& view, int width, int height);
  /// Reads the current target back (before it is presented).
  bool ReadPixels(Picture& out, int width, int height);

 private:
  Vec2 ToPixels(Vec2 p, DrawSpace space) const;
  float ToPixelLength(float length, DrawSpace space) const;
  static int CurveSegments(float radiusPixels, float arcFraction);
  uint32_t Vertex(Vec2 p, SDL_Color c);
  void DropRepeatedPoints();
  void ComputeOffsets();
  /// Fills the closed path in _scratch (pixels) with anti-aliased edges.
  void FillPath(SDL_Color c);
  /// Strokes the path in _scratch, closed or as one segment.
  void StrokePath(SDL_Color c, float halfWidth, bool closed);
  void CirclePath(Vec2 centre, float radius);
  void AddPolygon(const DrawCommand& cmd, const std::vector<Vec2>& points);
  void AddOutline(const DrawCommand& cmd, const std::vector<Vec2>& points);
  void AddCircle(const DrawCommand& cmd, const std::vector<Vec2>& points);
  void AddRing(const DrawCommand& cmd, const std::vector<Vec2>& points);
  void AddRoundedRect(const DrawCommand& cmd);
  void DrawText(const DrawCommand& cmd, const std::vector<Vec2>& points);
  void Flush();

  SDL_Renderer* _renderer;
  SdlTextCache _text;
  Triangulator _triangulator;
  std::vector<SDL_Vertex> _vertices;
  std::vector<int> _indices;
  std::vector<Vec2> _scratch;  // the path being drawn, in pixels
  std::vector<Vec2> _offsets;  // its unit offsets (ComputeOffsets)

  // The frame being painted.
  RenderView _view;
  float _cos = 1, _sin = 0;
  float _width = 0, _height = 0;
};

}  // namespace platform
