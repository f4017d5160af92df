#include "platform/core/OldTypeNames.h"

namespace platform {

namespace {

struct Renamed {
  std::string_view type;  // the component type ("" in the type table)
  std::string_view old;
  std::string_view now;
};

constexpr Renamed TYPES[] = {
    {"", "Rigidbody2D", "PhysicsBody"},
    {"", "CircleCollider2D", "CollisionCircle"},
    {"", "BoxCollider2D", "CollisionBox"},
    {"", "PolygonCollider2D", "CollisionPolygon"},
    {"", "AudioSource", "SoundPlayer"},
    {"", "Canvas", "UIRoot"},
};

constexpr Renamed FIELDS[] = {
    {"UIRect", "anchorMin", "anchorFrom"},
    {"UIRect", "anchorMax", "anchorTo"},
    {"UIRect", "sizeDelta", "sizeExtra"},
    {"UIRect", "anchoredPosition", "anchorOffset"},
    {"UIRoot", "referenceResolution", "designSize"},
};

}  // namespace

std::string_view NewTypeName(std::string_view old) {
  for (const Renamed& r : TYPES)
    if (r.old == old) return r.now;
  return {};
}

std::string_view NewFieldName(std::string_view type, std::string_view old) {
  for (const Renamed& r : FIELDS)
    if (r.type == type && r.old == old) return r.now;
  return {};
}

}  // namespace platform
