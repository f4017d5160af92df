/*
 * Converts between screen pixels and world units for an orthographic view, and keeps the enabled
 * cameras in a shared list whose front is the primary one. Both conversions rest on
 * UnitsPerPixel() and the object's position and z angle, so they stay inverse to each other.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/render/Screen.h"

namespace platform {

ZK_COMPONENT(Camera, "Camera");

namespace {

std::vector<Camera*>& EnabledCameras() {
  // A static inside the function is built on first use, whatever the order in which other files'
  // statics start.
  static std::vector<Camera*> list;
  return list;
}

Vec2 Rotate(Vec2 v, float degrees) {
  if (degrees == 0) return v;
  float r = degrees * DEG2RAD;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Field("halfHeight", &Camera::halfHeight);
  t.Field("backgroundColor", &Camera::backgroundColor);
}

Camera* Camera::Primary() {
  auto& list = EnabledCameras();
  return list.empty() ? nullptr : list.front();
}

void Camera::OnEnabled() {
  auto& list = EnabledCameras();
  // The search keeps a camera from being listed twice.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Camera::OnDisabled() {
  auto& list = EnabledCameras();
  // The others keep their order, so the camera enabled next becomes primary when the first one
  // goes.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Camera::SetHalfHeight(float size) {
  // Written as a negation so that NaN is refused too.
  if (!(size > 0) || !std::isfinite(size)) {
    Log::Error("Camera.SetHalfHeight: the size must be above 0");
    return;
  }
  halfHeight = size;
}

float Camera::UnitsPerPixel() const {
  // A designer value of 0 or below would collapse the view; draw as if 5.
  float size = halfHeight > 0 ? halfHeight : DEFAULT_HALF_HEIGHT;
  return 2.0f * size / static_cast<float>(Screen::Height());
}

Vec2 Camera::ScreenToWorld(Vec2 pixels) const {
  Vec2 half{static_cast<float>(Screen::Width()) * 0.5f, static_cast<float>(Screen::Height()) * 0.5f};
  // At 1280 x 720 with half height 5, the top-right pixel corner lies (640, 360) from the centre,
  // which is about (8.89, 5) units.
  Vec2 view = (pixels - half) * UnitsPerPixel();
  const Object* o = GetObject();
  if (!o) return view;
  return o->Position().XY() + Rotate(view, o->ZAngle());
}

Vec2 Camera::WorldToScreen(Vec2 world) const {
  Vec2 half{static_cast<float>(Screen::Width()) * 0.5f, static_cast<float>(Screen::Height()) * 0.5f};
  const Object* o = GetObject();
  // Undoes ScreenToWorld in reverse: first the position, then the turn.
  Vec2 view = o ? Rotate(world - o->Position().XY(), -o->ZAngle()) : world;
  return view / UnitsPerPixel() + half;
}

Rect Camera::WorldViewRect() const {
  float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  Vec2 corners[4] = {ScreenToWorld({0, 0}), ScreenToWorld({0, h}), ScreenToWorld({w, h}), ScreenToWorld({w, 0})};
  Vec2 lo = corners[0], hi = corners[0];
  // Under rotation any corner can be the outermost, so all four are compared.
  for (Vec2 c : corners) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace platform
