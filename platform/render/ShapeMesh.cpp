#include "platform/render/ShapeMesh.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

Vec2 Normal(Vec2 a, Vec2 b) {
  Vec2 d = b - a;
  float len = d.Length();
  if (len <= 1e-6f) return {0, 0};
  return {-d.y / len, d.x / len};
}

}  // namespace

Rgba8 ToRgba8(Color c) {
  auto ch = [](float v) { return static_cast<uint8_t>(std::lround(Clamp(v, 0, 1) * 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

Rect TextPlacement::Quad(int width, int height) const {
  float w = static_cast<float>(width) * scale, h = static_cast<float>(height) * scale;
  float x = anchor.x;
  if (align == TextAlign::Center) x -= w * 0.5f;
  else if (align == TextAlign::Right) x -= w;
  return {x, anchor.y - h * 0.5f, w, h};
}

Vec2 ShapeMesh::ToPixels(Vec2 p, DrawSpace space) const {
  if (space == DrawSpace::Screen) return {p.x, _height - p.y};
  Vec2 d = p - _view.position;
  Vec2 v{d.x * _cos + d.y * _sin, -d.x * _sin + d.y * _cos};
  float k = 1.0f / _view.unitsPerPixel;
  return {v.x * k + _width * 0.5f, _height - (v.y * k + _height * 0.5f)};
}

float ShapeMesh::ToPixelLength(float length, DrawSpace space) const {
  return space == DrawSpace::Screen ? length : length / _view.unitsPerPixel;
}

int ShapeMesh::CurveSegments(float radiusPixels, float arcFraction) {
  if (radiusPixels <= CURVE_TOLERANCE) return std::max(2, static_cast<int>(std::ceil(8 * arcFraction)));
  float step = 2.0f * std::acos(1.0f - CURVE_TOLERANCE / radiusPixels);
  // Huge (or infinite) radii give a step of 0: draw them with the most segments.
  int full = step > 0 ? static_cast<int>(std::min(std::ceil(2 * PI / step), 256.0f)) : 256;
  full = std::clamp(full, 12, 256);
  return std::max(2, static_cast<int>(std::ceil(static_cast<float>(full) * arcFraction)));
}

uint32_t ShapeMesh::AddVertex(Vec2 p, Rgba8 c) {
  _vertices.push_back({p.x, p.y, c});
  return static_cast<uint32_t>(_vertices.size() - 1);
}

void ShapeMesh::Build(const DrawList& list, const RenderView& view, int width, int height) {
  _vertices.clear();
  _indices.clear();
  _batches.clear();
  _fans.clear();
  _batchStart = 0;
  _batchFans = 0;
  _list = &list;
  _points = &list.Points();
  _view = view;
  if (!(_view.unitsPerPixel > 0)) _view.unitsPerPixel = 1;
  // ToPixels turns world offsets by -angle.
  float r = view.angle * DEG2RAD;
  _cos = std::cos(r);
  _sin = std::sin(r);
  _width = static_cast<float>(width);
  _height = static_cast<float>(height);

  const auto& commands = list.Commands();
  for (size_t i = 0; i < commands.size(); ++i) {
    const DrawCommand& cmd = commands[i];
    if (cmd.space == DrawSpace::World && !view.hasCamera) continue;
    if (cmd.color.a <= 0) continue;
    _fringe = !(i + 1 < commands.size() && CoversFringe(cmd, commands[i + 1]));
    const uint32_t firstIndex = static_cast<uint32_t>(_indices.size()), firstFan = static_cast<uint32_t>(_fans.size());
    switch (cmd.kind) {
      case DrawCommand::Kind::Polygon: AddPolygon(cmd); break;
      case DrawCommand::Kind::PolygonOutline: AddOutline(cmd); break;
      case DrawCommand::Kind::Circle: AddCircle(cmd, false); break;
      case DrawCommand::Kind::CircleOutline: AddCircle(cmd, true); break;
      case DrawCommand::Kind::RoundedRect: AddRoundedRect(cmd, false); break;
      case DrawCommand::Kind::RoundedRectOutline: AddRoundedRect(cmd, true); break;
      case DrawCommand::Kind::Text: {
        if (cmd.first >= _points->size()) break;
        EndShapes();
        _batches.push_back({0, 0, 0, 0, &cmd});
        break;
      }
    }
    if (cmd.kind != DrawCommand::Kind::Text && cmd.space == DrawSpace::Screen && cmd.clip.width > 0 &&
        cmd.clip.height > 0 && _indices.size() > firstIndex) {
      const Vec2 a = ToPixels(cmd.clip.Min(), cmd.space), b = ToPixels(cmd.clip.Max(), cmd.space);
      ClipFrom(firstIndex, firstFan, {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)});
    }
  }
  EndShapes();
}

namespace {

ShapeMesh::Vertex Between(const ShapeMesh::Vertex& p, const ShapeMesh::Vertex& q, float t) {
  auto mix = [t](uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(std::lround(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t));
  };
  return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t,
          {mix(p.color.r, q.color.r), mix(p.color.g, q.color.g), mix(p.color.b, q.color.b), mix(p.color.a, q.color.a)}};
}

}  // namespace

void ShapeMesh::ClipFrom(uint32_t firstIndex, uint32_t firstFan, const Rect& clip) {
  // The fans' one-pass fills would skip the cut triangles: they go.
  _fans.resize(firstFan);
  _cut.clear();
  const float x0 = clip.x, y0 = clip.y, x1 = clip.x + clip.width, y1 = clip.y + clip.height;
  for (size_t t = firstIndex; t + 2 < _indices.size(); t += 3) {
    _polygon.assign({_vertices[_indices[t]], _vertices[_indices[t + 1]], _vertices[_indices[t + 2]]});
    // Against each edge in turn: inside(v) >= 0 keeps v.
    for (int edge = 0; edge < 4 && !_polygon.empty(); ++edge) {
      auto inside = [&](const Vertex& v) {
        switch (edge) {
          case 0: return v.x - x0;
          case 1: return x1 - v.x;
          case 2: return v.y - y0;
          default: return y1 - v.y;
        }
      };
      _next.clear();
      for (size_t i = 0; i < _polygon.size(); ++i) {
        const Vertex& p = _polygon[i];
        const Vertex& q = _polygon[(i + 1) % _polygon.size()];
        const float dp = inside(p), dq = inside(q);
        if (dp >= 0) _next.push_back(p);
        if ((dp >= 0) != (dq >= 0)) _next.push_back(Between(p, q, dp / (dp - dq)));
      }
      _polygon.swap(_next);
    }
    for (size_t i = 1; i + 1 < _polygon.size(); ++i) _cut.insert(_cut.end(), {_polygon[0], _polygon[i], _polygon[i + 1]});
  }
  _indices.resize(firstIndex);
  for (const Vertex& v : _cut) _indices.push_back(AddVertex({v.x, v.y}, v.color));
}

// An opaque outline drawn right after a fill of the same path hides the
// fill's fringe when its solid core is wider: both are offsets of one path
// along the same vectors, so every pixel of the fringe is painted over. The
// fringe is then left out, which changes no pixel.
bool ShapeMesh::CoversFringe(const DrawCommand& fill, const DrawCommand& outline) const {
  const bool polygon = fill.kind == DrawCommand::Kind::Polygon && outline.kind == DrawCommand::Kind::PolygonOutline;
  const bool circle = fill.kind == DrawCommand::Kind::Circle && outline.kind == DrawCommand::Kind::CircleOutline;
  if (!(polygon || circle) || outline.space != fill.space || outline.color.a < 1) return false;
  const float core = ToPixelLength(outline.width, outline.space) * 0.5f - AA_FRINGE * 0.5f;
  if (!(core >= AA_FRINGE * 0.5f + 1e-3f)) return false;
  if (circle)
    return outline.radius == fill.radius && fill.first < _points->size() && outline.first < _points->size() &&
           (*_points)[outline.first] == (*_points)[fill.first];
  if (outline.count != fill.count || fill.first + fill.count > _points->size() ||
      outline.first + outline.count > _points->size())
    return false;
  return std::equal(_points->begin() + fill.first, _points->begin() + fill.first + fill.count,
                    _points->begin() + outline.first);
}

void ShapeMesh::EndShapes() {
  uint32_t end = static_cast<uint32_t>(_indices.size()), fans = static_cast<uint32_t>(_fans.size());
  if (end > _batchStart) _batches.push_back({_batchStart, end - _batchStart, _batchFans, fans - _batchFans, nullptr});
  _batchStart = end;
  _batchFans = fans;
}

bool ShapeMesh::PlaceText(const DrawCommand& cmd, TextPlacement& out) const {
  if (!_points || cmd.first >= _points->size()) return false;
  float px = ToPixelLength(cmd.size, cmd.space);
  if (!(px >= 1)) return false;
  out.pixelHeight = std::clamp(static_cast<int>(std::lround(std::min(px, 1e6f))), 1, MAX_TEXT_PIXELS);
  out.scale = px / static_cast<float>(out.pixelHeight);
  out.anchor = ToPixels((*_points)[cmd.first], cmd.space);
  out.align = cmd.align;
  out.clipped = cmd.space == DrawSpace::Screen && cmd.clip.width > 0 && cmd.clip.height > 0;
  if (out.clipped) {
    Vec2 a = ToPixels(cmd.clip.Min(), cmd.space), b = ToPixels(cmd.clip.Max(), cmd.space);
    out.clipX0 = static_cast<int>(std::floor(std::min(a.x, b.x)));
    out.clipY0 = static_cast<int>(std::floor(std::min(a.y, b.y)));
    out.clipX1 = static_cast<int>(std::ceil(std::max(a.x, b.x)));
    out.clipY1 = static_cast<int>(std::ceil(std::max(a.y, b.y)));
  }
  return true;
}

bool ShapeMesh::ScratchOffTarget(float margin) const {
  float x0 = _scratch[0].x, x1 = x0, y0 = _scratch[0].y, y1 = y0;
  for (Vec2 p : _scratch) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return x1 < -margin || y1 < -margin || x0 > _width + margin || y0 > _height + margin;
}

// Drops points that repeat their predecessor (the last one also against
// the first). Where the arcs of a fully rounded rectangle meet they share a
// point: a repeated point makes a zero-length edge whose fringe turns the
// wrong way and a zero-area triangle along a fan diagonal, both of which
// show as a bright seam through translucent shapes.
void ShapeMesh::DropRepeatedPoints() {
  constexpr float EPS2 = 1e-6f;  // squared pixels
  size_t out = 0;
  for (size_t i = 0; i < _scratch.size(); ++i) {
    if (out > 0 && (_scratch[i] - _scratch[out - 1]).SqrLength() <= EPS2) continue;
    _scratch[out++] = _scratch[i];
  }
  while (out > 1 && (_scratch[out - 1] - _scratch[0]).SqrLength() <= EPS2) --out;
  _scratch.resize(out);
}

// Unit-distance offsets of a closed path: moving vertex i by t * _offsets[i]
// moves both its edges t pixels to the left of the path (mitered, limited).
void ShapeMesh::ComputeOffsets() {
  const size_t n = _scratch.size();
  _offsets.clear();
  if (n == 0) return;
  // Each edge's normal is found once: edge i runs from point i to the next.
  const Vec2 closing = Normal(_scratch[n - 1], _scratch[0]);
  Vec2 before = closing;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 after = i + 1 == n ? closing : Normal(_scratch[i], _scratch[i + 1]);
    Vec2 n0 = before, n1 = after;
    before = after;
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

void ShapeMesh::FillPath(Rgba8 c) {
  DropRepeatedPoints();
  const size_t n = _scratch.size();
  if (n < 3 || ScratchOffTarget(AA_FRINGE * MITER_LIMIT)) return;
  float area = Triangulator::SignedArea(_scratch);
  if (!(std::fabs(area) > 1e-6f)) return;
  ComputeOffsets();
  // Normal() points into the shape when the path's signed area is positive.
  EmitFill(c, area < 0 ? -1.0f : 1.0f, false);
}

// The fill of _scratch along _offsets (pointing `inward` times into it);
// `convex` skips the triangulator's search for a convex outline's fan.
void ShapeMesh::EmitFill(Rgba8 c, float inward, bool convex) {
  const size_t n = _scratch.size();
  const uint32_t base = static_cast<uint32_t>(_vertices.size()), count = static_cast<uint32_t>(n);
  const Rgba8 clear{c.r, c.g, c.b, 0};
  // A half-pixel fringe fading to nothing smooths the edges. Vertices and
  // indices are written in place: this runs for every shape of a frame.
  const float half = inward * AA_FRINGE * 0.5f;
  _vertices.resize(base + (_fringe ? 2 * n : n));
  Vertex* v = _vertices.data() + base;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 p = _scratch[i] + _offsets[i] * half;
    v[i] = {p.x, p.y, c};
  }
  if (_fringe)
    for (size_t i = 0; i < n; ++i) {
      const Vec2 p = _scratch[i] - _offsets[i] * half;
      v[n + i] = {p.x, p.y, clear};
    }
  const uint32_t first = static_cast<uint32_t>(_indices.size());
  bool fan = true;
  if (convex) {
    Triangulator::Fan(_scratch, base, inward, _indices);
  } else {
    _triangles.clear();
    fan = _triangulator.Triangulate(_scratch, base, _triangles);
    _indices.insert(_indices.end(), _triangles.begin(), _triangles.end());
  }
  const uint32_t triangles = static_cast<uint32_t>(_indices.size()) - first;
  if (fan && triangles > 0) _fans.push_back({first, triangles, base, count});
  if (!_fringe) return;
  const size_t at = _indices.size();
  _indices.resize(at + 6 * n);
  uint32_t* out = _indices.data() + at;
  for (uint32_t i = 0; i < count; ++i, out += 6) {
    const uint32_t a = base + i, b = base + (i + 1 == count ? 0 : i + 1);
    out[0] = a, out[1] = a + count, out[2] = b, out[3] = b, out[4] = a + count, out[5] = b + count;
  }
}

void ShapeMesh::StrokePath(Rgba8 c, float halfWidth, bool closed) {
  if (closed) DropRepeatedPoints();
  const size_t n = _scratch.size();
  if (n < 2 || ScratchOffTarget((halfWidth + AA_FRINGE) * MITER_LIMIT)) return;
  ComputeOffsets();
  if (!closed) {
    // An open path of two points: square ends along the segment's normal.
    Vec2 nrm = Normal(_scratch.front(), _scratch.back());
    _offsets.front() = nrm;
    _offsets.back() = nrm;
  }
  EmitStroke(c, halfWidth, closed);
}

// The stroke of _scratch along _offsets.
void ShapeMesh::EmitStroke(Rgba8 c, float halfWidth, bool closed) {
  const size_t n = _scratch.size();
  // Four rows across the stroke: clear, solid, solid, clear. Strokes
  // thinner than the fringe keep their weight by fading instead.
  float core = std::max(0.0f, halfWidth - AA_FRINGE * 0.5f);
  float outer = core + AA_FRINGE;
  Rgba8 solid = c;
  if (halfWidth * 2 < AA_FRINGE) solid.a = static_cast<uint8_t>(std::lround(c.a * halfWidth * 2 / AA_FRINGE));
  Rgba8 clear{c.r, c.g, c.b, 0};
  const float rows[4] = {-outer, -core, core, outer};
  const uint32_t base = static_cast<uint32_t>(_vertices.size());
  _vertices.resize(base + 4 * n);
  Vertex* v = _vertices.data() + base;
  for (size_t i = 0; i < n; ++i)
    for (int r = 0; r < 4; ++r) {
      const Vec2 p = _scratch[i] + _offsets[i] * rows[r];
      *v++ = {p.x, p.y, (r == 0 || r == 3) ? clear : solid};
    }
  const size_t segments = closed ? n : n - 1, at = _indices.size();
  _indices.resize(at + 18 * segments);
  uint32_t* out = _indices.data() + at;
  for (size_t i = 0; i < segments; ++i) {
    uint32_t a = base + 4 * static_cast<uint32_t>(i), b = base + 4 * static_cast<uint32_t>(i + 1 == n ? 0 : i + 1);
    for (uint32_t r = 0; r < 3; ++r, out += 6)
      out[0] = a + r, out[1] = a + r + 1, out[2] = b + r, out[3] = b + r, out[4] = a + r + 1, out[5] = b + r + 1;
  }
}

void ShapeMesh::AddPolygon(const DrawCommand& cmd) {
  if (cmd.count < 3 || cmd.first + cmd.count > _points->size()) return;
  _scratch.clear();
  for (uint32_t i = 0; i < cmd.count; ++i) _scratch.push_back(ToPixels((*_points)[cmd.first + i], cmd.space));
  FillPath(ToRgba8(cmd.color));
}

void ShapeMesh::AddOutline(const DrawCommand& cmd) {
  if (cmd.count < 2 || cmd.first + cmd.count > _points->size()) return;
  _scratch.clear();
  for (uint32_t i = 0; i < cmd.count; ++i) _scratch.push_back(ToPixels((*_points)[cmd.first + i], cmd.space));
  StrokePath(ToRgba8(cmd.color), ToPixelLength(cmd.width, cmd.space) * 0.5f, cmd.count > 2);
}

const std::vector<Vec2>& ShapeMesh::Directions(int segments, int quarters) {
  std::vector<Vec2>& d = quarters == 4 ? _circleDirections[static_cast<size_t>(segments)]
                                       : _arcDirections[static_cast<size_t>(segments)];
  if (!d.empty()) return d;
  if (quarters == 4) {
    const float step = 2 * PI / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
      const float a = step * static_cast<float>(i);
      d.push_back({std::cos(a), std::sin(a)});
    }
  } else {
    // Corner by corner, counter-clockwise from the bottom-right, each arc's
    // ends included (AddRoundedRect's order).
    const float step = 0.5f * PI / static_cast<float>(segments);
    for (int k = 0; k < 4; ++k) {
      const float start = -0.5f * PI + 0.5f * PI * static_cast<float>(k);
      for (int i = 0; i <= segments; ++i) {
        const float a = start + step * static_cast<float>(i);
        d.push_back({std::cos(a), std::sin(a)});
      }
    }
  }
  return d;
}

// A circle's outline is a regular polygon: its points and their offsets lie
// along the same directions from the centre, so neither needs the general
// path's normals, and it is convex, so its fill is a fan. Tiny circles (a
// few segments crowding under a pixel) take the general path.
bool ShapeMesh::CirclePath(Vec2 centre, float radius) {
  const int n = CurveSegments(radius, 1.0f);
  const std::vector<Vec2>& dir = Directions(n, 4);
  _scratch.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) _scratch[static_cast<size_t>(i)] = centre + dir[static_cast<size_t>(i)] * radius;
  if (!(radius > CURVE_TOLERANCE)) return false;
  // The miter of a corner of a regular n-gon; the offsets point inwards.
  const float miter = -1.0f / std::cos(PI / static_cast<float>(n));
  _offsets.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) _offsets[static_cast<size_t>(i)] = dir[static_cast<size_t>(i)] * miter;
  return true;
}

void ShapeMesh::AddCircle(const DrawCommand& cmd, bool ring) {
  if (cmd.first >= _points->size()) return;
  Vec2 centre = ToPixels((*_points)[cmd.first], cmd.space);
  float radius = ToPixelLength(cmd.radius, cmd.space);
  float halfWidth = ring ? ToPixelLength(cmd.width, cmd.space) * 0.5f : 0;
  // Off the target: not worth building its outline.
  float reach = radius + halfWidth + AA_FRINGE;
  if (centre.x + reach < 0 || centre.y + reach < 0 || centre.x - reach > _width || centre.y - reach > _height) return;
  const bool regular = CirclePath(centre, radius);
  if (!regular) {
    if (ring) StrokePath(ToRgba8(cmd.color), halfWidth, true);
    else FillPath(ToRgba8(cmd.color));
  } else if (ring) {
    EmitStroke(ToRgba8(cmd.color), halfWidth, true);
  } else {
    EmitFill(ToRgba8(cmd.color), 1.0f, true);
  }
}

void ShapeMesh::AddRoundedRect(const DrawCommand& cmd, bool ring) {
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
    const std::vector<Vec2>& dir = Directions(seg, 1);
    for (int k = 0, at = 0; k < 4; ++k)
      for (int i = 0; i <= seg; ++i) _scratch.push_back(ToPixels(centres[k] + dir[static_cast<size_t>(at++)] * radius, cmd.space));
  }
  if (ring) StrokePath(ToRgba8(cmd.color), ToPixelLength(cmd.width, cmd.space) * 0.5f, true);
  else FillPath(ToRgba8(cmd.color));
}

}  // namespace platform
