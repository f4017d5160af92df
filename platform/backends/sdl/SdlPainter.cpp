#include "platform/backends/sdl/SdlPainter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace platform {

namespace {

SDL_Color ToSdl(Color c) {
  auto ch = [](float v) { return static_cast<Uint8>(std::lround(Clamp(v, 0, 1) * 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

Vec2 Normal(Vec2 a, Vec2 b) {
  Vec2 d = b - a;
  float len = d.Length();
  if (len <= 1e-6f) return {0, 0};
  return {-d.y / len, d.x / len};
}

}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer) : _renderer(renderer), _text(renderer) {}

Vec2 SdlPainter::ToPixels(Vec2 p, DrawSpace space) const {
  if (space == DrawSpace::Screen) return {p.x, _height - p.y};
  Vec2 d = p - _view.position;
  Vec2 v{d.x * _cos + d.y * _sin, -d.x * _sin + d.y * _cos};
  float k = 1.0f / _view.unitsPerPixel;
  return {v.x * k + _width * 0.5f, _height - (v.y * k + _height * 0.5f)};
}

float SdlPainter::ToPixelLength(float length, DrawSpace space) const {
  return space == DrawSpace::Screen ? length : length / _view.unitsPerPixel;
}

int SdlPainter::CurveSegments(float radiusPixels, float arcFraction) {
  if (radiusPixels <= CURVE_TOLERANCE) return std::max(2, static_cast<int>(std::ceil(8 * arcFraction)));
  float step = 2.0f * std::acos(1.0f - CURVE_TOLERANCE / radiusPixels);
  // Huge (or infinite) radii give a step of 0: draw them with the most segments.
  int full = step > 0 ? static_cast<int>(std::min(std::ceil(2 * PI / step), 256.0f)) : 256;
  full = std::clamp(full, 12, 256);
  return std::max(2, static_cast<int>(std::ceil(static_cast<float>(full) * arcFraction)));
}

uint32_t SdlPainter::Vertex(Vec2 p, SDL_Color c) {
  _vertices.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, c, SDL_FPoint{0, 0}});
  return static_cast<uint32_t>(_vertices.size() - 1);
}

void SdlPainter::Paint(const DrawList& list, const RenderView& view, int width, int height) {
  _view = view;
  if (!(_view.unitsPerPixel > 0)) _view.unitsPerPixel = 1;
  // ToPixels turns world offsets by -angle.
  float r = view.angle * DEG2RAD;
  _cos = std::cos(r);
  _sin = std::sin(r);
  _width = static_cast<float>(width);
  _height = static_cast<float>(height);

  SDL_Color bg = ToSdl(view.background);
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(_renderer, bg.r, bg.g, bg.b, 255);
  SDL_RenderClear(_renderer);
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);

  const auto& points = list.Points();
  for (const DrawCommand& cmd : list.Commands()) {
    if (cmd.space == DrawSpace::World && !view.hasCamera) continue;
    if (cmd.color.a <= 0) continue;
    switch (cmd.kind) {
      case DrawCommand::Kind::Polygon: AddPolygon(cmd, points); break;
      case DrawCommand::Kind::PolygonOutline: AddOutline(cmd, points); break;
      case DrawCommand::Kind::Circle: AddCircle(cmd, points); break;
      case DrawCommand::Kind::CircleOutline: AddRing(cmd, points); break;
      case DrawCommand::Kind::RoundedRect: AddRoundedRect(cmd); break;
      case DrawCommand::Kind::Text: Flush(); DrawText(cmd, points); break;
    }
  }
  Flush();
  _text.EndFrame();
}

void SdlPainter::Flush() {
  if (!_indices.empty()) {
    if (SDL_RenderGeometry(_renderer, nullptr, _vertices.data(), static_cast<int>(_vertices.size()), _indices.data(),
                           static_cast<int>(_indices.size())) != 0) {
      static bool reported = false;
      if (!reported) Log::Error(std::string("render: drawing shapes failed (") + SDL_GetError() + ")");
      reported = true;
    }
  }
  _vertices.clear();
  _indices.clear();
}

// Unit-distance offsets of a closed path: moving vertex i by t * _offsets[i]
// moves both its edges t pixels to the left of the path (mitered, limited).
void SdlPainter::ComputeOffsets() {
  const size_t n = _scratch.size();
  _offsets.clear();
  for (size_t i = 0; i < n; ++i) {
    Vec2 prev = _scratch[(i + n - 1) % n], cur = _scratch[i], next = _scratch[(i + 1) % n];
    Vec2 n0 = Normal(prev, cur), n1 = Normal(cur, next);
    if (n0 == Vec2{}) n0 = n1;
    if (n1 == Vec2{}) n1 = n0;
    Vec2 m = n0 + n1;
    float len = m.Length();
    if (len <= 1e-4f) {
      _offsets.push_back(n1);
      continue;
    }
    m = m / len;
    float cosHalf = Vec2::Dot(m, n1);
    float miter = cosHalf > 1.0f / MITER_LIMIT ? 1.0f / cosHalf : MITER_LIMIT;
    _offsets.push_back(m * miter);
  }
}

// Drops points that repeat their predecessor (the last one also against
// the first). Where the arcs of a fully rounded rectangle meet they share a
// point: a repeated point makes a zero-length edge whose fringe turns the
// wrong way and a zero-area triangle along a fan diagonal, both of which
// show as a bright seam through translucent shapes.
void SdlPainter::DropRepeatedPoints() {
  constexpr float EPS2 = 1e-6f;  // squared pixels
  size_t out = 0;
  for (size_t i = 0; i < _scratch.size(); ++i) {
    if (out > 0 && (_scratch[i] - _scratch[out - 1]).SqrLength() <= EPS2) continue;
    _scratch[out++] = _scratch[i];
  }
  while (out > 1 && (_scratch[out - 1] - _scratch[0]).SqrLength() <= EPS2) --out;
  _scratch.resize(out);
}

void SdlPainter::FillPath(SDL_Color c) {
  DropRepeatedPoints();
  const size_t n = _scratch.size();
  if (n < 3) return;
  float area = Triangulator::SignedArea(_scratch);
  if (!(std::fabs(area) > 1e-6f)) return;
  ComputeOffsets();
  // Normal() points into the shape when the path's signed area is positive.
  float inward = area < 0 ? -1.0f : 1.0f;
  uint32_t base = static_cast<uint32_t>(_vertices.size());
  SDL_Color clear{c.r, c.g, c.b, 0};
  // A half-pixel fringe fading to nothing smooths the edges.
  for (size_t i = 0; i < n; ++i) Vertex(_scratch[i] + _offsets[i] * (inward * AA_FRINGE * 0.5f), c);
  for (size_t i = 0; i < n; ++i) Vertex(_scratch[i] - _offsets[i] * (inward * AA_FRINGE * 0.5f), clear);
  _triangulator.Triangulate(_scratch, base, _indices);
  for (size_t i = 0; i < n; ++i) {
    int a = static_cast<int>(base + i), b = static_cast<int>(base + (i + 1) % n);
    int oa = a + static_cast<int>(n), ob = b + static_cast<int>(n);
    _indices.insert(_indices.end(), {a, oa, b, b, oa, ob});
  }
}

void SdlPainter::StrokePath(SDL_Color c, float halfWidth, bool closed) {
  if (closed) DropRepeatedPoints();
  const size_t n = _scratch.size();
  if (n < 2) return;
  ComputeOffsets();
  if (!closed) {
    // An open path of two points: square ends along the segment's normal.
    Vec2 nrm = Normal(_scratch.front(), _scratch.back());
    _offsets.front() = nrm;
    _offsets.back() = nrm;
  }
  // Four rows across the stroke: clear, solid, solid, clear. Strokes
  // thinner than the fringe keep their weight by fading instead.
  float core = std::max(0.0f, halfWidth - AA_FRINGE * 0.5f);
  float outer = core + AA_FRINGE;
  SDL_Color solid = c;
  if (halfWidth * 2 < AA_FRINGE) solid.a = static_cast<Uint8>(std::lround(c.a * halfWidth * 2 / AA_FRINGE));
  SDL_Color clear{c.r, c.g, c.b, 0};
  const float rows[4] = {-outer, -core, core, outer};
  uint32_t base = static_cast<uint32_t>(_vertices.size());
  for (size_t i = 0; i < n; ++i)
    for (int r = 0; r < 4; ++r) Vertex(_scratch[i] + _offsets[i] * rows[r], (r == 0 || r == 3) ? clear : solid);
  size_t segments = closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    int a = static_cast<int>(base + 4 * i), b = static_cast<int>(base + 4 * ((i + 1) % n));
    for (int r = 0; r < 3; ++r) _indices.insert(_indices.end(), {a + r, a + r + 1, b + r, b + r, a + r + 1, b + r + 1});
  }
}

void SdlPainter::AddPolygon(const DrawCommand& cmd, const std::vector<Vec2>& points) {
  if (cmd.count < 3 || cmd.first + cmd.count > points.size()) return;
  _scratch.clear();
  for (uint32_t i = 0; i < cmd.count; ++i) _scratch.push_back(ToPixels(points[cmd.first + i], cmd.space));
  FillPath(ToSdl(cmd.color));
}

void SdlPainter::AddOutline(const DrawCommand& cmd, const std::vector<Vec2>& points) {
  if (cmd.count < 2 || cmd.first + cmd.count > points.size()) return;
  _scratch.clear();
  for (uint32_t i = 0; i < cmd.count; ++i) _scratch.push_back(ToPixels(points[cmd.first + i], cmd.space));
  StrokePath(ToSdl(cmd.color), ToPixelLength(cmd.width, cmd.space) * 0.5f, cmd.count > 2);
}

void SdlPainter::CirclePath(Vec2 centre, float radius) {
  int n = CurveSegments(radius, 1.0f);
  float step = 2 * PI / static_cast<float>(n);
  float cs = std::cos(step), sn = std::sin(step);
  Vec2 d{radius, 0};
  _scratch.clear();
  for (int i = 0; i < n; ++i) {
    _scratch.push_back(centre + d);
    d = {d.x * cs - d.y * sn, d.x * sn + d.y * cs};
  }
}

void SdlPainter::AddCircle(const DrawCommand& cmd, const std::vector<Vec2>& points) {
  if (cmd.first >= points.size()) return;
  CirclePath(ToPixels(points[cmd.first], cmd.space), ToPixelLength(cmd.radius, cmd.space));
  FillPath(ToSdl(cmd.color));
}

void SdlPainter::AddRing(const DrawCommand& cmd, const std::vector<Vec2>& points) {
  if (cmd.first >= points.size()) return;
  CirclePath(ToPixels(points[cmd.first], cmd.space), ToPixelLength(cmd.radius, cmd.space));
  StrokePath(ToSdl(cmd.color), ToPixelLength(cmd.width, cmd.space) * 0.5f, true);
}

void SdlPainter::AddRoundedRect(const DrawCommand& cmd) {
  const Rect& rc = cmd.rect;
  float radius = std::min(cmd.radius, std::min(rc.width, rc.height) * 0.5f);
  _scratch.clear();
  if (radius <= 0) {
    _scratch.push_back(ToPixels(rc.Min(), cmd.space));
    _scratch.push_back(ToPixels({rc.x + rc.width, rc.y}, cmd.space));
    _scratch.push_back(ToPixels(rc.Max(), cmd.space));
    _scratch.push_back(ToPixels({rc.x, rc.y + rc.height}, cmd.space));
  } else {
    // Corner centres counter-clockwise from the bottom-right, each with a
    // quarter arc.
    const Vec2 centres[4] = {{rc.x + rc.width - radius, rc.y + radius},
                             {rc.x + rc.width - radius, rc.y + rc.height - radius},
                             {rc.x + radius, rc.y + rc.height - radius},
                             {rc.x + radius, rc.y + radius}};
    int seg = CurveSegments(ToPixelLength(radius, cmd.space), 0.25f);
    float step = 0.5f * PI / static_cast<float>(seg);
    for (int k = 0; k < 4; ++k) {
      float start = -0.5f * PI + 0.5f * PI * static_cast<float>(k);
      for (int i = 0; i <= seg; ++i) {
        float a = start + step * static_cast<float>(i);
        _scratch.push_back(ToPixels(centres[k] + Vec2{std::cos(a), std::sin(a)} * radius, cmd.space));
      }
    }
  }
  FillPath(ToSdl(cmd.color));
}

void SdlPainter::DrawText(const DrawCommand& cmd, const std::vector<Vec2>& points) {
  if (cmd.first >= points.size()) return;
  float px = ToPixelLength(cmd.size, cmd.space);
  if (px < 1) return;
  int quantized = std::clamp(static_cast<int>(std::lround(px)), 1, SdlTextCache::MAX_PIXEL_HEIGHT);
  const SdlTextCache::Entry* e = _text.Get(cmd.text, quantized);
  if (!e) return;
  float scale = px / static_cast<float>(quantized);
  float w = static_cast<float>(e->width) * scale, h = static_cast<float>(e->height) * scale;
  Vec2 anchor = ToPixels(points[cmd.first], cmd.space);
  float x = anchor.x;
  if (cmd.align == TextAlign::Center) x -= w * 0.5f;
  else if (cmd.align == TextAlign::Right) x -= w;
  SDL_FRect dst{x, anchor.y - h * 0.5f, w, h};

  bool clip = cmd.rect.width > 0 && cmd.rect.height > 0;
  if (clip) {
    Vec2 a = ToPixels(cmd.rect.Min(), cmd.space), b = ToPixels(cmd.rect.Max(), cmd.space);
    int x0 = static_cast<int>(std::floor(std::min(a.x, b.x))), y0 = static_cast<int>(std::floor(std::min(a.y, b.y)));
    int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x))), y1 = static_cast<int>(std::ceil(std::max(a.y, b.y)));
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderSetClipRect(_renderer, &r);
  }
  SDL_Color c = ToSdl(cmd.color);
  SDL_SetTextureColorMod(e->texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(e->texture, c.a);
  SDL_RenderCopyF(_renderer, e->texture, nullptr, &dst);
  if (clip) SDL_RenderSetClipRect(_renderer, nullptr);
}

bool SdlPainter::ReadPixels(Picture& out, int width, int height) {
  out.width = width;
  out.height = height;
  out.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGB24, out.rgb.data(), width * 3) != 0) {
    Log::Error(std::string("render: cannot read the frame back (") + SDL_GetError() + ")");
    out.width = out.height = 0;
    out.rgb.clear();
    return false;
  }
  return true;
}

}  // namespace platform
