#include "platform/backends/software/SoftwareRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

namespace platform {

namespace {

using Vertex = ShapeMesh::Vertex;

constexpr uint32_t OPAQUE = 0xff000000u;

static_assert(sizeof(Rgba8) == 4);

// The four bytes of a colour as one word, for comparing colours at once.
inline uint32_t Word(Rgba8 c) {
  uint32_t w;
  std::memcpy(&w, &c, sizeof w);
  return w;
}

uint32_t Pack(Rgba8 c) { return c.r | (uint32_t{c.g} << 8) | (uint32_t{c.b} << 16) | OPAQUE; }

// Two 8-bit channels in the 16-bit lanes of a word: red and blue of a pixel,
// or green and its constant top byte. The colour factors come premultiplied
// by the source alpha (srcRB = (r | b << 16) * a).
//
// Each lane computes round((src * a + dst * (255 - a)) / 255) exactly: with
// t = v + 128, (t + (t >> 8)) >> 8 rounds v / 255 for every v up to 255 * 255.
inline uint32_t BlendLanes(uint32_t dst, uint32_t srcPremul, uint32_t inverse) {
  uint32_t t = dst * inverse + srcPremul + 0x00800080u;
  return ((t + ((t >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

inline uint32_t Blend(uint32_t dst, uint32_t srcRB, uint32_t srcGX, uint32_t inverse) {
  return BlendLanes(dst & 0x00ff00ffu, srcRB, inverse) | (BlendLanes((dst >> 8) & 0x00ff00ffu, srcGX, inverse) << 8);
}

// One colour blended over runs of pixels at a fixed alpha: the same sums
// per byte in 16-bit arithmetic (every term fits: t <= 255 * 255 + 128),
// which compilers turn into vector code. The source bytes come in the
// frame's memory order, so this holds whatever the byte order.
struct Tint {
  uint16_t premul[4];
  uint16_t inverse;
  Tint(uint32_t packed, uint32_t a) : inverse(static_cast<uint16_t>(255u - a)) {
    uint8_t bytes[4];
    std::memcpy(bytes, &packed, 4);
    for (int k = 0; k < 4; ++k) premul[k] = static_cast<uint16_t>(bytes[k] * a + 128u);
  }
  void Over(uint32_t* pixels, int count) const {
    uint8_t* p = reinterpret_cast<uint8_t*>(pixels);
    const uint16_t inv = inverse, p0 = premul[0], p1 = premul[1], p2 = premul[2], p3 = premul[3];
    auto round = [](uint16_t t) { return static_cast<uint8_t>((t + (t >> 8)) >> 8); };
    for (int x = 0; x < count; ++x, p += 4) {
      const uint16_t t0 = static_cast<uint16_t>(p[0] * inv + p0), t1 = static_cast<uint16_t>(p[1] * inv + p1);
      const uint16_t t2 = static_cast<uint16_t>(p[2] * inv + p2), t3 = static_cast<uint16_t>(p[3] * inv + p3);
      p[0] = round(t0);
      p[1] = round(t1);
      p[2] = round(t2);
      p[3] = round(t3);
    }
  }
};

// A colour ready to be blended at alpha `a`.
struct Source {
  uint32_t rb, gx;  // r | b << 16 and g | 255 << 16
  explicit Source(Rgba8 c) : rb(c.r | (uint32_t{c.b} << 16)), gx(c.g | (255u << 16)) {}
  uint32_t Over(uint32_t dst, uint32_t a) const { return Blend(dst, rb * a, gx * a, 255 - a); }
};

// The column or row range whose pixel centres lie in [lo, hi): the first
// index is ceil(lo - 0.5), the end ceil(hi - 0.5), both limited to [0, size].
inline int CentreIndex(float v, float size) {
  // Written so that they compile to branch-free max/min; NaN becomes 0.
  float c = v - 0.5f;
  c = c > 0.0f ? c : 0.0f;
  c = c < size ? c : size;
  const int t = static_cast<int>(c);
  return t + (static_cast<float>(t) < c ? 1 : 0);
}
inline int CentreIndex(float v, int size) { return CentreIndex(v, static_cast<float>(size)); }

// An edge from its upper to its lower end. Both triangles that share an
// edge build it from the same two points in the same order, so they find
// the same x on every row and split its pixels exactly.
struct Edge {
  float x, y, slope;
  Edge(const Vertex* top, const Vertex* bottom)
      : x(top->x), y(top->y), slope((bottom->x - top->x) / (bottom->y - top->y)) {}
  float At(float yc) const { return x + (yc - y) * slope; }
};

// Four lanes of floats or ints in one vector register (SSE2 here, plain
// code lane by lane where the target has none): each lane is the same IEEE
// arithmetic as the scalar code.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

// CentreIndex lane by lane, as a float (the index is exact in it).
inline Float4 CentreIndexF(Float4 v, Float4 size) {
  const Float4 zero{};
  Float4 c = v - 0.5f;
  c = c > zero ? c : zero;
  c = c < size ? c : size;
  const Float4 t = __builtin_convertvector(__builtin_convertvector(c, Int4), Float4);
  const Int4 up = t < c;  // -1 where true
  return t + reinterpret_cast<Float4>(up & reinterpret_cast<Int4>(Float4{1.0f, 1.0f, 1.0f, 1.0f}));
}

inline Float4 Splat(float v) { return Float4{v, v, v, v}; }

// Calls span(row, y, x0, x1) for the pixels of rows [y0, y1) between two
// edges; the rows' ends are found four rows at a time.
template <class Span>
inline void Rows(uint32_t* pixels, int width, int y0, int y1, Edge left, Edge right, Span span) {
  uint32_t* row = pixels + static_cast<size_t>(y0) * static_cast<size_t>(width);
  const Float4 size = Splat(static_cast<float>(width));
  const Float4 lx = Splat(left.x), ly = Splat(left.y), ls = Splat(left.slope);
  const Float4 rx = Splat(right.x), ry = Splat(right.y), rs = Splat(right.slope);
  // Row centres are exact in float (far below 2^23), so stepping them is exact.
  Float4 centre = static_cast<float>(y0) + Float4{0.5f, 1.5f, 2.5f, 3.5f};
  for (int y = y0; y < y1; centre += 4.0f) {
    const Int4 x0 = __builtin_convertvector(CentreIndexF(lx + (centre - ly) * ls, size), Int4);
    const Int4 x1 = __builtin_convertvector(CentreIndexF(rx + (centre - ry) * rs, size), Int4);
    for (int k = 0, count = std::min(4, y1 - y); k < count; ++k, ++y, row += width)
      if (x0[k] < x1[k]) span(row, y, x0[k], x1[k]);
  }
}

using UInt4 = uint32_t __attribute__((vector_size(16)));
using Byte16 = uint8_t __attribute__((vector_size(16)));
using Word16 = uint16_t __attribute__((vector_size(32)));

// The frame keeps this many pixels past its end, so four pixels can be read
// and written back from any pixel of the frame or just past a row's end.
constexpr size_t WINDOW_PAD = 4;

// The two triangles of a fading quad, one colour whose alpha changes across
// each, blended four pixels at a time: the same sums per byte as
// Source::Over at the alpha AlphaRun steps to at each pixel. Pixels of the
// window outside the run are blended at alpha 0, which writes back their
// value (the rounding is exact).
struct FadePair {
  Word16 source;                  // the colour's bytes in memory order, four times
  UInt4 stepsLeft, stepsRight;    // 0, 1, 2 and 3 steps along a row
  UInt4 pairLeft, pairRight;      // 0, 1, 0 and 1 steps; 1 step
  uint32_t stepLeft, stepRight;

  FadePair(uint32_t packed, int32_t left, int32_t right)
      : stepLeft(static_cast<uint32_t>(left)), stepRight(static_cast<uint32_t>(right)) {
    const UInt4 words = {packed, packed, packed, packed};
    Byte16 bytes;
    std::memcpy(&bytes, &words, 16);
    source = __builtin_convertvector(bytes, Word16);
    stepsLeft = UInt4{0, stepLeft, 2 * stepLeft, 3 * stepLeft};
    stepsRight = UInt4{0, stepRight, 2 * stepRight, 3 * stepRight};
    pairLeft = UInt4{0, stepLeft, 0, stepLeft};
    pairRight = UInt4{stepRight, stepRight, stepRight, stepRight};
  }

  /// Pixels [x0, x1) of a row: [x0, cut) at `alphaLeft` (16.16, rounding
  /// added) at x0 from the left triangle, [cut, x1) from `alphaRight` at cut.
#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  inline void Row(uint32_t* row, int x0, int x1, int cut, int32_t alphaLeft, int32_t alphaRight) const {
    // Steps wrap as the scalar walk's would.
    uint32_t left = static_cast<uint32_t>(alphaLeft);
    uint32_t right = static_cast<uint32_t>(alphaRight) - static_cast<uint32_t>(cut - x0) * stepRight;
    for (int x = x0; x < x1; x += 4, left += 4 * stepLeft, right += 4 * stepRight) {
      const Int4 at = x + Int4{0, 1, 2, 3};
      Byte16 bytes;
      std::memcpy(&bytes, row + x, 16);
      bytes = Over(bytes, Alpha(at < cut ? left + stepsLeft : right + stepsRight, at < x1));
      std::memcpy(row + x, &bytes, 16);
    }
  }

  /// Four rows of at most two pixels each, as Row paints them, two rows in
  /// a step: rows[k] is row k's pixels, the others its Row arguments.
#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  inline void Rows4(uint32_t* const rows[4], Int4 x0, Int4 x1, Int4 cut, Int4 left, Int4 right) const {
    Pair(rows[0], rows[1], __builtin_shufflevector(x0, x0, 0, 0, 1, 1), __builtin_shufflevector(x1, x1, 0, 0, 1, 1),
         __builtin_shufflevector(cut, cut, 0, 0, 1, 1), __builtin_shufflevector(left, left, 0, 0, 1, 1),
         __builtin_shufflevector(right, right, 0, 0, 1, 1));
    Pair(rows[2], rows[3], __builtin_shufflevector(x0, x0, 2, 2, 3, 3), __builtin_shufflevector(x1, x1, 2, 2, 3, 3),
         __builtin_shufflevector(cut, cut, 2, 2, 3, 3), __builtin_shufflevector(left, left, 2, 2, 3, 3),
         __builtin_shufflevector(right, right, 2, 2, 3, 3));
  }

 private:
  // Two pixels of two rows (lanes: first row, its next pixel, second row,
  // its next pixel). A right pixel is at most one step past the cut.
#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  inline void Pair(uint32_t* first, uint32_t* second, Int4 x0, Int4 x1, Int4 cut, Int4 left, Int4 right) const {
    const Int4 at = x0 + Int4{0, 1, 0, 1};
    const UInt4 l = reinterpret_cast<UInt4>(left) + pairLeft;
    const UInt4 r = reinterpret_cast<UInt4>(right) + (reinterpret_cast<UInt4>(at > cut) & pairRight);
    uint32_t* const p = first + x0[0];
    uint32_t* const q = second + x0[2];
    Byte16 bytes;
    std::memcpy(&bytes, p, 8);
    std::memcpy(reinterpret_cast<char*>(&bytes) + 8, q, 8);
    bytes = Over(bytes, Alpha(at < cut ? l : r, at < x1));
    // The first row's window may reach into the second's: it goes first.
    std::memcpy(p, &bytes, 8);
    std::memcpy(q, reinterpret_cast<const char*>(&bytes) + 8, 8);
  }

  // 16.16 alphas to 0..255, and 0 where `inside` is false.
  static Int4 Alpha(UInt4 alpha, Int4 inside) {
    Int4 a = reinterpret_cast<Int4>(alpha) >> 16;
    a = a < 0 ? 0 : a;
    a = a > 255 ? 255 : a;
    return inside ? a : 0;
  }

  // Four pixels blended at their alphas.
#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  inline Byte16 Over(Byte16 bytes, Int4 a) const {
    a = a | (a << 16);  // each pixel's alpha in both 16-bit halves
    const Int4 low = __builtin_shufflevector(a, a, 0, 0, 1, 1), high = __builtin_shufflevector(a, a, 2, 2, 3, 3);
    Word16 alpha;
    std::memcpy(&alpha, &low, 16);
    std::memcpy(reinterpret_cast<char*>(&alpha) + 16, &high, 16);
    Word16 t = __builtin_convertvector(bytes, Word16) * (255 - alpha) + source * alpha + 128;
    t = (t + (t >> 8)) >> 8;
    return __builtin_convertvector(t, Byte16);
  }
};

// The rows of a convex quad (`ring` in outline order, `top` its highest
// vertex, `clockwise` on screen), four at a time: calls
// rows(y, count, left, right, cut, yf) for rows [y, y + count) with the
// column indices (in floats) of their left and right ends, of the
// diagonal's crossing limited to those ends, and the rows' numbers.
//
// They are the rows and columns ScanConvex finds: each row takes, on each
// side, the edge whose upper end is at or above its centre and whose lower
// end is below it, built from its ends as a triangle's edge is.
template <class Rows4>
inline void ScanQuad(int width, int height, const Vertex* const* ring, size_t top, bool clockwise,
                     const Edge& diagonal, Rows4 rows) {
  const Float4 rx = {ring[0]->x, ring[1]->x, ring[2]->x, ring[3]->x};
  const Float4 ry = {ring[0]->y, ring[1]->y, ring[2]->y, ring[3]->y};
  float bottom = std::max(std::max(ry[0], ry[1]), std::max(ry[2], ry[3]));
  const int y1 = CentreIndex(bottom, height);
  int y = CentreIndex(ry[top], height);
  if (y >= y1) return;
  // Edge i joins ring[i] and ring[i + 1], from its upper end.
  const Float4 nx = __builtin_shufflevector(rx, rx, 1, 2, 3, 0), ny = __builtin_shufflevector(ry, ry, 1, 2, 3, 0);
  const auto up = ny < ry;
  const Float4 ux = up ? nx : rx, uy = up ? ny : ry, lx = up ? rx : nx, ly = up ? ry : ny;
  const Float4 slope = (lx - ux) / (ly - uy);
  // Edges and vertices counted from the top: forward from it, the edges 0,
  // 1, 2 lead down one side past vertices 1 and 2; back from it, the edges
  // 3, 2, 1 past vertices 3 and 2. The right side goes forward round a
  // clockwise ring.
  Float4 ex[4], ey[4], es[4];
  for (size_t i = 0; i < 4; ++i) {
    const size_t e = (top + i) & 3;
    ex[i] = Splat(ux[e]);
    ey[i] = Splat(uy[e]);
    es[i] = Splat(slope[e]);
  }
  const Float4 below1 = Splat(ry[(top + 1) & 3]), below2 = Splat(ry[(top + 2) & 3]), below3 = Splat(ry[(top + 3) & 3]);
  const Float4 dx = Splat(diagonal.x), dy = Splat(diagonal.y), ds = Splat(diagonal.slope);
  const Float4 size = Splat(static_cast<float>(width));
  // Row centres are exact in float, so stepping them is exact.
  Float4 centre = static_cast<float>(y) + Float4{0.5f, 1.5f, 2.5f, 3.5f};
  auto walk = [&](auto clockwiseRing) {
    for (; y < y1; y += 4, centre += 4.0f) {
      Float4 at[4];
      for (size_t i = 0; i < 4; ++i) at[i] = CentreIndexF(ex[i] + (centre - ey[i]) * es[i], size);
      // Each row takes, per side, the first edge whose lower end is below its centre.
      const Float4 forward = below1 > centre ? at[0] : below2 > centre ? at[1] : at[2];
      const Float4 back = below3 > centre ? at[3] : below2 > centre ? at[2] : at[1];
      const Float4 left = clockwiseRing ? back : forward, right = clockwiseRing ? forward : back;
      Float4 cut = CentreIndexF(dx + (centre - dy) * ds, size);
      cut = cut < left ? left : cut;
      cut = right < cut ? right : cut;
      rows(y, std::min(4, y1 - y), left, right, cut, centre - 0.5f);
    }
  };
  if (clockwise) walk(std::true_type{});
  else walk(std::false_type{});
}

// Whether every run [x0, x1) of four is at most `most` pixels long.
inline bool RunsFit(Int4 x0, Int4 x1, int most) {
  const Int4 longer = x1 - x0 > most;
  uint64_t halves[2];
  std::memcpy(halves, &longer, 16);
  return (halves[0] | halves[1]) == 0;
}

// One colour over a run of at most four pixels in one vector step: the
// window of four from x0 is written, its pixels outside the run unchanged.
struct FillWindow {
  UInt4 fill;
  explicit FillWindow(uint32_t packed) : fill{packed, packed, packed, packed} {}
  void operator()(uint32_t* row, int x0, int x1) const {
    UInt4 pixels;
    std::memcpy(&pixels, row + x0, 16);
    pixels = x0 + Int4{0, 1, 2, 3} < x1 ? fill : pixels;
    std::memcpy(row + x0, &pixels, 16);
  }
};

// Tint::Over on a run of at most four pixels in one vector step (the same
// sums per byte), the window's pixels outside the run unchanged.
struct TintWindow {
  Word16 premul, inverse;
  explicit TintWindow(const Tint& tint) {
    for (int k = 0; k < 16; ++k) {
      premul[k] = tint.premul[k & 3];
      inverse[k] = tint.inverse;
    }
  }
  void operator()(uint32_t* row, int x0, int x1) const {
    Byte16 bytes;
    std::memcpy(&bytes, row + x0, 16);
    Word16 t = __builtin_convertvector(bytes, Word16) * inverse + premul;
    t = (t + (t >> 8)) >> 8;
    const Byte16 blended = __builtin_convertvector(t, Byte16);
    const Int4 inside = x0 + Int4{0, 1, 2, 3} < x1;
    bytes = reinterpret_cast<Byte16>(inside ? reinterpret_cast<Int4>(blended) : reinterpret_cast<Int4>(bytes));
    std::memcpy(row + x0, &bytes, 16);
  }
};

// The runs [x0, x1) of a quad's rows (ScanQuad): run(row pixels, x0, x1),
// or window(row pixels, x0, x1) for each of four rows (empty runs too, rows
// past the last in a spare row) when none is longer than four pixels.
template <class Run, class Window>
inline void ScanRuns(uint32_t* pixels, int width, int height, const Vertex* const* ring, size_t top, bool clockwise,
                     const Edge& diagonal, Run run, Window window) {
  const size_t stride = static_cast<size_t>(width);
  uint32_t spare[4] = {};
  ScanQuad(width, height, ring, top, clockwise, diagonal, [&](int y, int count, Float4 x0, Float4 x1, Float4, Float4) {
    const Int4 valid = Int4{0, 1, 2, 3} < count;
    const Int4 i0 = valid ? __builtin_convertvector(x0, Int4) : 0, i1 = valid ? __builtin_convertvector(x1, Int4) : 0;
    uint32_t* row = pixels + static_cast<size_t>(y) * stride;
    if (RunsFit(i0, i1, 4)) {
      // In row order: a window may reach into the next row.
      window(row, i0[0], i1[0]);
      window(count > 1 ? row + stride : spare, i0[1], i1[1]);
      window(count > 2 ? row + 2 * stride : spare, i0[2], i1[2]);
      window(count > 3 ? row + 3 * stride : spare, i0[3], i1[3]);
      return;
    }
    for (int k = 0; k < count; ++k, row += stride)
      if (i0[k] < i1[k]) run(row, i0[k], i1[k]);
  });
}

}  // namespace

void SoftwareRasterizer::Resize(int width, int height) {
  _width = std::max(0, width);
  _height = std::max(0, height);
  _pixels.resize(static_cast<size_t>(_width) * static_cast<size_t>(_height) + WINDOW_PAD);
}

void SoftwareRasterizer::Clear(Rgba8 colour) { std::fill(_pixels.begin(), _pixels.end(), Pack(colour)); }

void SoftwareRasterizer::FillTriangles(std::span<const Vertex> vertices, std::span<const uint32_t> indices) {
  const size_t n = vertices.size();
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= n || b >= n || c >= n) continue;
    // Quads come as (p0, p1, p2) then (p2, p1, p3), sharing p1-p2.
    if (i + 5 < indices.size() && indices[i + 3] == c && indices[i + 4] == b && indices[i + 5] < n &&
        FillQuad(&vertices[a], &vertices[b], &vertices[c], &vertices[indices[i + 5]])) {
      i += 3;
      continue;
    }
    FillTriangle(&vertices[a], &vertices[b], &vertices[c]);
  }
}

void SoftwareRasterizer::FillBatch(const ShapeMesh& mesh, const ShapeMesh::Batch& batch) {
  const std::span<const Vertex> vertices(mesh.Vertices());
  const std::span<const uint32_t> indices(mesh.Indices());
  const std::span<const ShapeMesh::Fan> fans(mesh.Fans());
  uint32_t next = batch.firstIndex;
  const uint32_t end = batch.firstIndex + batch.indexCount;
  if (end > indices.size() || batch.firstFan + batch.fanCount > fans.size()) return;
  for (const ShapeMesh::Fan& fan : fans.subspan(batch.firstFan, batch.fanCount)) {
    if (fan.firstIndex < next || fan.firstIndex + fan.indexCount > end ||
        fan.firstVertex + fan.vertexCount > vertices.size())
      continue;
    FillTriangles(vertices, indices.subspan(next, fan.firstIndex - next));
    if (!FillFan(vertices.subspan(fan.firstVertex, fan.vertexCount)))
      FillTriangles(vertices, indices.subspan(fan.firstIndex, fan.indexCount));
    next = fan.firstIndex + fan.indexCount;
  }
  FillTriangles(vertices, indices.subspan(next, end - next));
}

// Every turn the same way and the outline going down and up once: a convex
// simple polygon. Sets `top` to its highest vertex and `area` to twice its
// signed area (positive when clockwise on screen, y down).
template <class At>
bool SoftwareRasterizer::Convex(size_t n, At at, size_t& top, double& area) {
  if (n == 4) {
    // Four turns the same way cannot wind twice: convex and simple.
    float turns[4];
    top = 0;
    for (size_t i = 0; i < 4; ++i) {
      const Vertex &p = at(i), &q = at((i + 1) & 3), &r = at((i + 2) & 3);
      turns[i] = (q.x - p.x) * (r.y - q.y) - (q.y - p.y) * (r.x - q.x);
      if (p.y < at(top).y) top = i;
    }
    const bool right = turns[0] > 0 && turns[1] > 0 && turns[2] > 0 && turns[3] > 0;
    const bool left = turns[0] < 0 && turns[1] < 0 && turns[2] < 0 && turns[3] < 0;
    area = right ? 1 : -1;
    return right || left;
  }
  float turn = 0;
  int flips = 0, firstDir = 0, lastDir = 0;
  top = 0;
  area = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vertex& p = at(i);
    const Vertex& q = at(i + 1 == n ? 0 : i + 1);
    const Vertex& r = at(i + 2 >= n ? i + 2 - n : i + 2);
    const float cross = (q.x - p.x) * (r.y - q.y) - (q.y - p.y) * (r.x - q.x);
    if (cross != 0) {
      if (turn == 0) turn = cross;
      else if ((cross > 0) != (turn > 0)) return false;
    }
    if (q.y != p.y) {
      const int dir = q.y > p.y ? 1 : -1;
      if (firstDir == 0) firstDir = dir;
      else if (dir != lastDir) ++flips;
      lastDir = dir;
    }
    if (p.y < at(top).y) top = i;
    area += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  if (lastDir != firstDir) ++flips;
  return flips == 2 && turn != 0 && std::fabs(area) > 0 && std::isfinite(area);
}

// Walks a convex polygon row by row: two chains from the top vertex down,
// one each way round (with a positive area the forward one is on the
// right). Each edge is used while its upper end <= yc < its lower end and is
// built from its ends exactly as a triangle's edge is, so the spans match
// those of the triangles that tile the polygon.
template <class At, class Span>
void SoftwareRasterizer::ScanConvex(size_t n, At at, size_t top, double area, Span span) {
  struct Chain {
    size_t at, n;
    bool forward;
    size_t After(size_t i) const { return forward ? (i + 1 == n ? 0 : i + 1) : (i == 0 ? n - 1 : i - 1); }
  };
  Chain right{top, n, area > 0}, left{top, n, !(area > 0)};
  float bottom = at(0).y;
  for (size_t i = 1; i < n; ++i) bottom = std::max(bottom, at(i).y);
  const int y1 = CentreIndex(bottom, _height);
  int y = CentreIndex(at(top).y, _height);
  auto settle = [&](Chain& c, float yc) {
    for (size_t k = 0; k < n && !(at(c.After(c.at)).y > yc); ++k) c.at = c.After(c.at);
  };
  while (y < y1) {
    const float yc = static_cast<float>(y) + 0.5f;
    settle(left, yc);
    settle(right, yc);
    const Vertex &lu = at(left.at), &ll = at(left.After(left.at));
    const Vertex &ru = at(right.at), &rl = at(right.After(right.at));
    // Both edges hold until the nearer of their lower ends.
    const int stop = std::min(y1, std::max(y + 1, CentreIndex(std::min(ll.y, rl.y), _height)));
    Rows(_pixels.data(), _width, y, stop, Edge(&lu, &ll), Edge(&ru, &rl), span);
    y = stop;
  }
}

bool SoftwareRasterizer::FillFan(std::span<const Vertex> ring) {
  const size_t n = ring.size();
  if (n < 3) return false;
  const Rgba8 colour = ring[0].color;
  for (const Vertex& v : ring)
    if (!(v.color == colour)) return false;
  auto at = [&](size_t i) -> const Vertex& { return ring[i]; };
  size_t top;
  double area;
  if (!Convex(n, at, top, area)) return false;
  if (colour.a == 255) {
    const uint32_t packed = Pack(colour);
    ScanConvex(n, at, top, area, [packed](uint32_t* row, int, int x0, int x1) { std::fill(row + x0, row + x1, packed); });
  } else if (colour.a > 0) {
    const Tint tint(Pack(colour), colour.a);
    ScanConvex(n, at, top, area, [&tint](uint32_t* row, int, int x0, int x1) { tint.Over(row + x0, x1 - x0); });
  }
  return true;
}

// How a triangle's pixels are coloured: one colour, opaque or blended, or
// planes over the triangle (at the pixel centre (x + 0.5, y + 0.5) a
// channel is at + gx * x + gy * y) for alpha alone (edge fringes) or for
// every channel. Made from the triangle's vertices sorted by y, so a
// triangle is shaded the same however it is walked.
struct SoftwareRasterizer::Shade {
  enum class Mode : uint8_t { None, Opaque, Blend, Alpha, Full } mode = Mode::None;
  uint32_t packed = 0;
  Tint tint{0, 0};
  Source source{Rgba8{}};
  // Only the planes the mode reads are set.
  float at[4], gx[4], gy[4];
  int32_t step = 0;

#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  inline Shade(const Vertex* a, const Vertex* b, const Vertex* c) : source(a->color) {
    const Rgba8 ca = a->color;
    const uint32_t wa = Word(ca), wb = Word(b->color), wc = Word(c->color);
    if (wa == wb && wa == wc) {
      mode = ca.a == 255 ? Mode::Opaque : ca.a > 0 ? Mode::Blend : Mode::None;
      packed = Pack(ca);
      if (mode == Mode::Blend) tint = Tint(packed, ca.a);
      return;
    }
    const float dx1 = b->x - a->x, dy1 = b->y - a->y, dx2 = c->x - a->x, dy2 = c->y - a->y;
    const float inverseDet = 1.0f / (dx1 * dy2 - dx2 * dy1);
    auto plane = [&](int k, uint8_t va, uint8_t vb, uint8_t vc) {
      const float d1 = static_cast<float>(vb) - static_cast<float>(va), d2 = static_cast<float>(vc) - static_cast<float>(va);
      gx[k] = (d1 * dy2 - d2 * dy1) * inverseDet;
      gy[k] = (d2 * dx1 - d1 * dx2) * inverseDet;
      at[k] = static_cast<float>(va) + gx[k] * (0.5f - a->x) + gy[k] * (0.5f - a->y);
    };
    plane(3, ca.a, b->color.a, c->color.a);
    const uint32_t rgb = Word(Rgba8{255, 255, 255, 0});
    if (((wa ^ wb) & rgb) == 0 && ((wa ^ wc) & rgb) == 0) {
      mode = Mode::Alpha;
      packed = Pack(ca);
      // Alpha steps along a row in 16.16 fixed point.
      step = static_cast<int32_t>(std::clamp(gx[3] * 65536.0f, -1e9f, 1e9f));
      return;
    }
    mode = Mode::Full;
    plane(0, ca.r, b->color.r, c->color.r);
    plane(1, ca.g, b->color.g, c->color.g);
    plane(2, ca.b, b->color.b, c->color.b);
  }

#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  inline void Span(uint32_t* row, int y, int x0, int x1) const {
    switch (mode) {
      case Mode::None: return;
      case Mode::Opaque: std::fill(row + x0, row + x1, packed); return;
      case Mode::Blend: tint.Over(row + x0, x1 - x0); return;
      case Mode::Alpha: AlphaSpan(row, y, x0, x1); return;
      case Mode::Full: {
        auto q = [](float v) { return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
        for (int x = x0; x < x1; ++x) {
          float v[4];
          for (int k = 0; k < 4; ++k) v[k] = at[k] + gx[k] * static_cast<float>(x) + gy[k] * static_cast<float>(y);
          const Rgba8 col{q(v[0]), q(v[1]), q(v[2]), q(v[3])};
          if (col.a) row[x] = Source(col).Over(row[x], col.a);
        }
        return;
      }
    }
  }

#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  inline void AlphaSpan(uint32_t* row, int y, int x0, int x1) const {
    const float start = at[3] + gx[3] * static_cast<float>(x0) + gy[3] * static_cast<float>(y);
    AlphaRun(row, x0, x1, static_cast<int32_t>(std::clamp(start, -1.0f, 256.0f) * 65536.0f) + 0x8000);
  }

  /// The pixels [x0, x1) of a row, `alpha` (16.16, rounding added) at x0.
#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  inline void AlphaRun(uint32_t* row, int x0, int x1, int32_t alpha) const {
    for (int x = x0; x < x1; ++x, alpha += step) {
      const int32_t al = std::clamp(alpha >> 16, 0, 255);
      if (al) row[x] = source.Over(row[x], static_cast<uint32_t>(al));
    }
  }
};

namespace {

// Sorts three vertices by y (ties keep their order) and tells whether they
// span any area.
inline bool SortByY(const ShapeMesh::Vertex*& a, const ShapeMesh::Vertex*& b, const ShapeMesh::Vertex*& c) {
  if (b->y < a->y) std::swap(a, b);
  if (c->y < a->y) std::swap(a, c);
  if (c->y < b->y) std::swap(b, c);
  const float det = (b->x - a->x) * (c->y - a->y) - (c->x - a->x) * (b->y - a->y);
  return std::fabs(det) > 1e-12f;  // false for no area or not a number
}

}  // namespace

void SoftwareRasterizer::FillTriangle(const Vertex* a, const Vertex* b, const Vertex* c) {
  if (!SortByY(a, b, c)) return;
  if (std::max({a->x, b->x, c->x}) < 0.5f || std::min({a->x, b->x, c->x}) > static_cast<float>(_width) - 0.5f) return;
  const int yTop = CentreIndex(a->y, _height), yMid = CentreIndex(b->y, _height), yEnd = CentreIndex(c->y, _height);
  if (yTop >= yEnd) return;
  const Shade shade(a, b, c);
  if (shade.mode == Shade::Mode::None) return;
  auto span = [&shade](uint32_t* row, int y, int x0, int x1) { shade.Span(row, y, x0, x1); };
  // With the middle vertex right of the long edge a-c (det > 0), that edge
  // is on the left. Rows above the middle vertex meet a-b, the others b-c.
  const bool longLeft = (b->x - a->x) * (c->y - a->y) - (c->x - a->x) * (b->y - a->y) > 0;
  const Edge longEdge(a, c);
  if (yMid > yTop) {
    const Edge e(a, b);
    longLeft ? Rows(_pixels.data(), _width, yTop, yMid, longEdge, e, span)
             : Rows(_pixels.data(), _width, yTop, yMid, e, longEdge, span);
  }
  if (yEnd > yMid) {
    const Edge e(b, c);
    longLeft ? Rows(_pixels.data(), _width, yMid, yEnd, longEdge, e, span)
             : Rows(_pixels.data(), _width, yMid, yEnd, e, longEdge, span);
  }
}

// The triangles (p0, p1, p2) and (p2, p1, p3) of a convex quad in one walk:
// each row's span is cut where it crosses the diagonal p1-p2, and a pixel
// centre on the diagonal goes to the triangle on its right, as it would
// drawing them one by one.
bool SoftwareRasterizer::FillQuad(const Vertex* p0, const Vertex* p1, const Vertex* p2, const Vertex* p3) {
  if (p1->y == p2->y) return false;
  const Vertex* ring[4] = {p0, p1, p3, p2};
  auto at = [&ring](size_t i) -> const Vertex& { return *ring[i]; };
  size_t top;
  double area;
  if (!Convex(4, at, top, area)) return false;
  const Vertex *a1 = p0, *b1 = p1, *c1 = p2, *a2 = p2, *b2 = p1, *c2 = p3;
  if (!SortByY(a1, b1, c1) || !SortByY(a2, b2, c2)) return false;
  const Shade first(a1, b1, c1), second(a2, b2, c2);
  const Vertex* upper = p1->y < p2->y ? p1 : p2;
  const Vertex* lower = upper == p1 ? p2 : p1;
  const Edge diagonal(upper, lower);
  // The first triangle (holding p0) is left of the diagonal when p0 is.
  const bool firstLeft = (lower->x - upper->x) * (p0->y - upper->y) - (lower->y - upper->y) * (p0->x - upper->x) > 0;
  const Shade& left = firstLeft ? first : second;
  const Shade& right = firstLeft ? second : first;
  const float width = static_cast<float>(_width);
  auto split = [&](auto leftSpan, auto rightSpan) {
    ScanConvex(4, at, top, area, [&](uint32_t* row, int y, int x0, int x1) {
      const int cut = std::clamp(CentreIndex(diagonal.At(static_cast<float>(y) + 0.5f), width), x0, x1);
      if (cut > x0) leftSpan(row, y, x0, cut);
      if (x1 > cut) rightSpan(row, y, cut, x1);
    });
  };
  using Mode = Shade::Mode;
  if (left.mode == right.mode && left.packed == right.packed &&
      (left.mode == Mode::Opaque || left.mode == Mode::Blend)) {
    // One colour on both sides (an outline's core): no need to cut.
    if (left.mode == Mode::Opaque) {
      const uint32_t packed = left.packed;
      ScanRuns(
          _pixels.data(), _width, _height, ring, top, area > 0, diagonal,
          [packed](uint32_t* row, int x0, int x1) { std::fill(row + x0, row + x1, packed); }, FillWindow(packed));
    } else {
      const Tint& tint = left.tint;
      ScanRuns(
          _pixels.data(), _width, _height, ring, top, area > 0, diagonal,
          [&tint](uint32_t* row, int x0, int x1) { tint.Over(row + x0, x1 - x0); }, TintWindow(tint));
    }
  } else if (left.mode == Mode::Alpha && right.mode == Mode::Alpha && left.packed == right.packed) {
    // Fading edges, the most common quad: both sides' alpha at the start of
    // their runs found for four rows at once, as AlphaSpan finds each.
    const Float4 atLeft = Splat(left.at[3]), gxLeft = Splat(left.gx[3]), gyLeft = Splat(left.gy[3]);
    const Float4 atRight = Splat(right.at[3]), gxRight = Splat(right.gx[3]), gyRight = Splat(right.gy[3]);
    const FadePair fade(left.packed, left.step, right.step);
    uint32_t* const pixels = _pixels.data();
    const size_t width = static_cast<size_t>(_width);
    uint32_t spare[2] = {};
    ScanQuad(_width, _height, ring, top, area > 0, diagonal,
             [&](int y, int count, Float4 x0, Float4 x1, Float4 cut, Float4 yf) {
               auto alpha = [](Float4 start) {
                 const Float4 lo = Splat(-1.0f), hi = Splat(256.0f);
                 start = start < lo ? lo : start;
                 start = hi < start ? hi : start;
                 return __builtin_convertvector(start * 65536.0f, Int4) + 0x8000;
               };
               const Int4 aLeft = alpha(atLeft + gxLeft * x0 + gyLeft * yf);
               const Int4 aRight = alpha(atRight + gxRight * cut + gyRight * yf);
               // Rows past the last are empty runs into a spare row.
               const Int4 valid = Int4{0, 1, 2, 3} < count;
               const Int4 i0 = valid ? __builtin_convertvector(x0, Int4) : 0;
               const Int4 i1 = valid ? __builtin_convertvector(x1, Int4) : 0;
               const Int4 ic = __builtin_convertvector(cut, Int4);
               uint32_t* row = pixels + static_cast<size_t>(y) * width;
               if (RunsFit(i0, i1, 2)) {
                 uint32_t* const rows[4] = {row, count > 1 ? row + width : spare, count > 2 ? row + 2 * width : spare,
                                            count > 3 ? row + 3 * width : spare};
                 fade.Rows4(rows, i0, i1, ic, aLeft, aRight);
                 return;
               }
               for (int k = 0; k < count; ++k, row += width)
                 if (i0[k] < i1[k]) fade.Row(row, i0[k], i1[k], ic[k], aLeft[k], aRight[k]);
             });
  } else {
    split([&left](uint32_t* row, int y, int x0, int x1) { left.Span(row, y, x0, x1); },
          [&right](uint32_t* row, int y, int x0, int x1) { right.Span(row, y, x0, x1); });
  }
  return true;
}

void SoftwareRasterizer::DrawCoverage(const uint32_t* pixels, int width, int height, int pitch, Rect dst, Rgba8 tint,
                                      Clip clip) {
  if (!pixels || width <= 0 || height <= 0 || !(dst.width > 0) || !(dst.height > 0) || tint.a == 0) return;
  const int x0 = std::max(CentreIndex(dst.x, _width), std::max(clip.x0, 0));
  const int x1 = std::min(CentreIndex(dst.x + dst.width, _width), std::min(clip.x1, _width));
  const int y0 = std::max(CentreIndex(dst.y, _height), std::max(clip.y0, 0));
  const int y1 = std::min(CentreIndex(dst.y + dst.height, _height), std::min(clip.y1, _height));
  if (x0 >= x1 || y0 >= y1) return;
  const float sx = static_cast<float>(width) / dst.width, sy = static_cast<float>(height) / dst.height;
  const Source source(tint);
  for (int y = y0; y < y1; ++y) {
    int v = std::clamp(static_cast<int>((static_cast<float>(y) + 0.5f - dst.y) * sy), 0, height - 1);
    const uint32_t* src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                              static_cast<size_t>(v) * static_cast<size_t>(pitch));
    uint32_t* row = _pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(_width);
    for (int x = x0; x < x1; ++x) {
      int u = std::clamp(static_cast<int>((static_cast<float>(x) + 0.5f - dst.x) * sx), 0, width - 1);
      uint32_t cover = src[u] >> 24;
      if (!cover) continue;
      uint32_t t = cover * tint.a + 128;
      uint32_t alpha = (t + (t >> 8)) >> 8;
      if (alpha) row[x] = source.Over(row[x], alpha);
    }
  }
}

void SoftwareRasterizer::ReadPixels(Picture& out) const {
  out.width = _width;
  out.height = _height;
  const size_t count = static_cast<size_t>(_width) * static_cast<size_t>(_height);
  out.rgb.resize(count * 3);
  uint8_t* o = out.rgb.data();
  for (uint32_t p : std::span(_pixels).first(count)) {
    o[0] = static_cast<uint8_t>(p);
    o[1] = static_cast<uint8_t>(p >> 8);
    o[2] = static_cast<uint8_t>(p >> 16);
    o += 3;
  }
}

}  // namespace platform
