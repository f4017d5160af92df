#include "game/screens/StarField.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/render/Camera.h"

namespace zarnock {

using platform::Color;
using platform::Rect;
using platform::Vec2;

namespace {

// A private generator (splitmix32-style) so the layout never draws from the
// shared one.
class LayoutRandom {
 public:
  explicit LayoutRandom(uint32_t seed) : _state(seed * 0x9E3779B9u + 0x7F4A7C15u) {}
  float Value() {
    uint32_t z = (_state += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    z ^= z >> 16;
    return static_cast<float>(z >> 8) * (1.0f / 16777216.0f);
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

 private:
  uint32_t _state;
};

// Where something at `place` of a tile of `size` lies when the tile is
// shifted by `shift`; the tile starts at `origin`.
float Wrapped(float place, float size, double shift, float origin) {
  double s = static_cast<double>(place) * size - shift;
  s -= std::floor(s / size) * size;
  return origin + static_cast<float>(s);
}

constexpr float TWO_PI = 6.2831853f;
constexpr float FAR_DEPTH = 0.12f;  // how far the nebula clouds are, as a star's depth
// Stacked translucent discs shade a cloud from its faint rim to its centre.
constexpr float CLOUD_RINGS[] = {1.0f, 0.82f, 0.64f, 0.47f, 0.3f};

}  // namespace

void StarField::Describe(platform::TypeBuilder<StarField>& t) {
  t.Field("starCount", &StarField::starCount);
  t.Field("layerCount", &StarField::layerCount);
  t.Field("parallax", &StarField::parallax);
  t.Field("driftSpeed", &StarField::driftSpeed);
  t.Field("minRadius", &StarField::minRadius);
  t.Field("maxRadius", &StarField::maxRadius);
  t.Field("color", &StarField::color);
  t.Field("nebulaCount", &StarField::nebulaCount);
  t.Field("nebulaColor", &StarField::nebulaColor);
  t.Field("order", &StarField::order);
  t.Field("seed", &StarField::seed);
}

void StarField::OnCreated() { Layout(); }
void StarField::OnEnabled() { platform::DrawRegistry::Add(this); }
void StarField::OnDisabled() { platform::DrawRegistry::Remove(this); }

void StarField::Layout() {
  LayoutRandom rng(static_cast<uint32_t>(seed));
  const int layers = std::max(1, layerCount);
  _stars.clear();
  _stars.reserve(static_cast<size_t>(std::max(0, starCount)));
  for (int i = 0; i < starCount; ++i) {
    Star s{};
    // Far layers get more stars, like real depth does.
    const int layer = static_cast<int>(std::sqrt(rng.Value()) * static_cast<float>(layers) * 0.999f);
    s.depth = static_cast<float>(layers - layer) / static_cast<float>(layers);
    s.place = {rng.Value(), rng.Value()};
    const float size = rng.Value();
    s.radius = (minRadius + (maxRadius - minRadius) * size * size) * (0.55f + 0.45f * s.depth);
    s.brightness = rng.Range(0.35f, 1.0f) * (0.5f + 0.5f * s.depth);
    const bool twinkles = rng.Value() < 0.6f;
    s.twinkleRate = twinkles ? rng.Range(1.0f, 3.5f) : 0.0f;
    s.twinklePhase = rng.Range(0.0f, TWO_PI);
    _stars.push_back(s);
  }
  _clouds.clear();
  _clouds.reserve(static_cast<size_t>(std::max(0, nebulaCount)));
  for (int i = 0; i < nebulaCount; ++i) {
    Cloud c{};
    c.place = {rng.Value(), rng.Value()};
    c.radius = rng.Range(2.0f, 4.0f);
    // Alternate between the nebula colour and a cooler variant of it.
    const Color tone = (i % 2 == 0) ? nebulaColor : Color{nebulaColor.b * 0.4f, nebulaColor.g + 0.15f, nebulaColor.b, nebulaColor.a};
    c.color = Color{tone.r, tone.g, tone.b, tone.a * 0.6f};
    _clouds.push_back(c);
  }
}

void StarField::Draw(platform::DrawList& list) {
  const platform::Camera* cam = platform::Camera::Primary();
  if (!cam) return;
  const Rect view = cam->WorldViewRect();
  const Vec2 centre{view.x + view.width * 0.5f, view.y + view.height * 0.5f};
  const double t = platform::Time::RealTimeDouble();
  const float follow = std::clamp(parallax, 0.0f, 1.0f);

  for (const Cloud& c : _clouds) {
    // A cloud's own radius is its margin, so it never wraps in sight.
    const float w = view.width + 2 * c.radius, h = view.height + 2 * c.radius;
    const double shiftX = centre.x * follow * FAR_DEPTH + driftSpeed * FAR_DEPTH * t;
    const Vec2 p{Wrapped(c.place.x, w, shiftX, view.x - c.radius),
                 Wrapped(c.place.y, h, centre.y * follow * FAR_DEPTH, view.y - c.radius)};
    for (float ring : CLOUD_RINGS) list.Circle(p, c.radius * ring, c.color, order);
  }

  const float w = view.width + 2 * VIEW_MARGIN, h = view.height + 2 * VIEW_MARGIN;
  for (const Star& s : _stars) {
    const double shiftX = centre.x * follow * s.depth + driftSpeed * s.depth * t;
    const Vec2 p{Wrapped(s.place.x, w, shiftX, view.x - VIEW_MARGIN),
                 Wrapped(s.place.y, h, centre.y * follow * s.depth, view.y - VIEW_MARGIN)};
    const float twinkle =
        s.twinkleRate > 0 ? 0.6f + 0.4f * static_cast<float>(std::sin(s.twinkleRate * t + s.twinklePhase)) : 1.0f;
    const Color c{color.r, color.g, color.b, color.a * s.brightness * twinkle};
    list.Circle(p, s.radius, c, order + 1);
    if (s.radius < GLINT_RADIUS) continue;
    // A four-pointed glint around the brightest stars.
    const float lr = s.radius * 3.2f, sr = s.radius * 0.45f;
    std::array<Vec2, 8> glint{Vec2{p.x + lr, p.y}, Vec2{p.x + sr, p.y + sr}, Vec2{p.x, p.y + lr},
                              Vec2{p.x - sr, p.y + sr}, Vec2{p.x - lr, p.y}, Vec2{p.x - sr, p.y - sr},
                              Vec2{p.x, p.y - lr}, Vec2{p.x + sr, p.y - sr}};
    list.Polygon(glint, Color{c.r, c.g, c.b, c.a * 0.55f}, order + 1);
  }
}

ZK_COMPONENT(StarField, "StarField");

}  // namespace zarnock
