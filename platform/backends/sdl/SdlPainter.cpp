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
  int full = static_cast<int>(std::ceil(2 * PI / step));
  full = std::clamp(full, 12, 256);
  return std::max(2, static_cast<int>(std::ceil(static_cast<float>(full) * arcFraction)));
}

uint32_t SdlPainter::Vertex(Vec2 p, SDL_Color c) {
  _vertices.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, c, SDL_FPoint{0, 0}});
  return static_cast<uint32_t>(_vertices.size() - 1);
}

void SdlPainter::FillConvexFan(Vec2 centre, uint32_t first, uint32_t count, SDL_Color c) {
  uint32_t mid = Vertex(centre, c);
  for (uint32_t i = 0; i < count; ++i) {
    _indices.push_back(static_cast<int>(mid));
    _indices.push_back(static_cast<int>(first + i));
    _indices.push_back(static_cast<int>(first + (i + 1) % count));
  }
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

void SdlPainter::AddPolygon(const DrawCommand& cmd, const std::vector<Vec2>& points) {
  if (cmd.count < 3 || cmd.first + cmd.count > points.size()) return;
  SDL_Color c = ToSdl(cmd.color);
  _scratch.clear();
  uint32_t base = static_cast<uint32_t>(_vertices.size());
  for (uint32_t i = 0; i < cmd.count; ++i) {
    Vec2 p = ToPixels(points[cmd.first + i], cmd.space);
    _scratch.push_back(p);
    Vertex(p, c);
  }
  _triangulator.Triangulate(_scratch, base, _indices);
}

void SdlPainter::AddOutline(const DrawCommand& cmd, const std::vector<Vec2>& points) {
  if (cmd.count < 2 || cmd.first + cmd.count > points.size()) return;
  SDL_Color c = ToSdl(cmd.color);
  float hw = std::max(0.5f, ToPixelLength(cmd.width, cmd.space) * 0.5f);
  _scratch.clear();
  for (uint32_t i = 0; i < cmd.count; ++i) _scratch.push_back(ToPixels(points[cmd.first + i], cmd.space));
  const size_t n = _scratch.size();
  if (n == 2) {
    Vec2 nrm = Normal(_scratch[0], _scratch[1]) * hw;
    uint32_t a = Vertex(_scratch[0] + nrm, c), b = Vertex(_scratch[0] - nrm, c);
    uint32_t d = Vertex(_scratch[1] + nrm, c), e = Vertex(_scratch[1] - nrm, c);
    _indices.insert(_indices.end(), {static_cast<int>(a), static_cast<int>(b), static_cast<int>(d),
                                     static_cast<int>(b), static_cast<int>(e), static_cast<int>(d)});
    return;
  }
  // Mitered joins: each vertex gets an outer and an inner point.
  uint32_t base = static_cast<uint32_t>(_vertices.size());
  for (size_t i = 0; i < n; ++i) {
    Vec2 prev = _scratch[(i + n - 1) % n], cur = _scratch[i], next = _scratch[(i + 1) % n];
    Vec2 n0 = Normal(prev, cur), n1 = Normal(cur, next);
    if (n0 == Vec2{}) n0 = n1;
    if (n1 == Vec2{}) n1 = n0;
    Vec2 m = n0 + n1;
    float len = m.Length();
    Vec2 offset;
    if (len > 1e-4f) {
      m = m / len;
      float cosHalf = Vec2::Dot(m, n1);
      float miter = cosHalf > 1e-3f ? hw / cosHalf : hw * MITER_LIMIT;
      offset = m * std::min(miter, hw * MITER_LIMIT);
    } else {
      offset = n1 * hw;
    }
    Vertex(cur + offset, c);
    Vertex(cur - offset, c);
  }
  for (size_t i = 0; i < n; ++i) {
    int o0 = static_cast<int>(base + 2 * i), i0 = o0 + 1;
    int o1 = static_cast<int>(base + 2 * ((i + 1) % n)), i1 = o1 + 1;
    _indices.insert(_indices.end(), {o0, i0, o1, i0, i1, o1});
  }
}

void SdlPainter::AddCircle(const DrawCommand& cmd, const std::vector<Vec2>& points) {
  if (cmd.first >= points.size()) return;
  SDL_Color c = ToSdl(cmd.color);
  Vec2 centre = ToPixels(points[cmd.first], cmd.space);
  float r = ToPixelLength(cmd.radius, cmd.space);
  int n = CurveSegments(r, 1.0f);
  uint32_t first = static_cast<uint32_t>(_vertices.size());
  float step = 2 * PI / static_cast<float>(n);
  float cs = std::cos(step), sn = std::sin(step);
  Vec2 d{r, 0};
  for (int i = 0; i < n; ++i) {
    Vertex(centre + d, c);
    d = {d.x * cs - d.y * sn, d.x * sn + d.y * cs};
  }
  FillConvexFan(centre, first, static_cast<uint32_t>(n), c);
}

void SdlPainter::AddRing(const DrawCommand& cmd, const std::vector<Vec2>& points) {
  if (cmd.first >= points.size()) return;
  SDL_Color c = ToSdl(cmd.color);
  Vec2 centre = ToPixels(points[cmd.first], cmd.space);
  float r = ToPixelLength(cmd.radius, cmd.space);
  float hw = std::max(0.5f, ToPixelLength(cmd.width, cmd.space) * 0.5f);
  float outer = r + hw, inner = std::max(0.0f, r - hw);
  int n = CurveSegments(outer, 1.0f);
  uint32_t base = static_cast<uint32_t>(_vertices.size());
  float step = 2 * PI / static_cast<float>(n);
  float cs = std::cos(step), sn = std::sin(step);
  Vec2 d{1, 0};
  for (int i = 0; i < n; ++i) {
    Vertex(centre + d * outer, c);
    Vertex(centre + d * inner, c);
    d = {d.x * cs - d.y * sn, d.x * sn + d.y * cs};
  }
  for (int i = 0; i < n; ++i) {
    int o0 = static_cast<int>(base) + 2 * i, i0 = o0 + 1;
    int o1 = static_cast<int>(base) + 2 * ((i + 1) % n), i1 = o1 + 1;
    _indices.insert(_indices.end(), {o0, i0, o1, i0, i1, o1});
  }
}

void SdlPainter::AddRoundedRect(const DrawCommand& cmd) {
  SDL_Color c = ToSdl(cmd.color);
  const Rect& rc = cmd.rect;
  float radius = std::min(cmd.radius, std::min(rc.width, rc.height) * 0.5f);
  uint32_t first = static_cast<uint32_t>(_vertices.size());
  if (radius <= 0) {
    Vertex(ToPixels(rc.Min(), cmd.space), c);
    Vertex(ToPixels({rc.x + rc.width, rc.y}, cmd.space), c);
    Vertex(ToPixels(rc.Max(), cmd.space), c);
    Vertex(ToPixels({rc.x, rc.y + rc.height}, cmd.space), c);
    _indices.insert(_indices.end(), {static_cast<int>(first), static_cast<int>(first + 1), static_cast<int>(first + 2),
                                     static_cast<int>(first), static_cast<int>(first + 2), static_cast<int>(first + 3)});
    return;
  }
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
      Vertex(ToPixels(centres[k] + Vec2{std::cos(a), std::sin(a)} * radius, cmd.space), c);
    }
  }
  FillConvexFan(ToPixels(rc.Center(), cmd.space), first, static_cast<uint32_t>(_vertices.size()) - first, c);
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
