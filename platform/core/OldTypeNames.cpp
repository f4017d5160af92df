/*
 * Answers four independent questions of the form "what replaced this old name" by scanning small
 * constant tables from the top and returning the first exact, case-sensitive match. An empty view
 * means no replacement is listed. Returned views point at string literals, so they stay valid for
 * the whole run.
 */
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
    {"", "Animator", "GraphPlayer"},
};

// Rows are keyed by the component's new type name: a field of the former Animator is listed under
// GraphPlayer.
constexpr Renamed FIELDS[] = {
    {"UIRect", "anchorMin", "anchorFrom"},
    {"UIRect", "anchorMax", "anchorTo"},
    {"UIRect", "sizeDelta", "sizeExtra"},
    {"UIRect", "anchoredPosition", "anchorOffset"},
    {"UIRoot", "referenceResolution", "designSize"},
    {"GraphPlayer", "controller", "graph"},
    {"GraphPlayer", "updateMode", "clock"},
    {"Camera", "orthographicSize", "halfHeight"},
    {"Button", "onClick", "onPress"},
    {"Button", "interactable", "pressable"},
    {"Image", "raycastTarget", "catchesPointer"},
    {"Label", "raycastTarget", "catchesPointer"},
    {"ScrollView", "scrollSensitivity", "wheelStep"},
};

// Asset files: their kind, and keys of their own formats (the kind that
// had the key is noted in `type`; the lookup is by key alone).
constexpr Renamed KINDS[] = {
    {"", "controller", "graph"},
};

constexpr Renamed ASSET_KEYS[] = {
    {"graph", "anyStateTransitions", "fromAnyState"},
    {"graph", "exitTime", "atTime"},
};

}  // namespace

std::string_view NewTypeName(std::string_view old) {
  for (const Renamed& r : TYPES)
    if (r.old == old) return r.now;
  return {};
}

// Both type and field must match, since a field name may recur under several types, as
// raycastTarget does. With GraphPlayer and controller this gives graph; with Animator and
// controller it gives an empty view, so translate the type through NewTypeName first.
std::string_view NewFieldName(std::string_view type, std::string_view old) {
  for (const Renamed& r : FIELDS)
    if (r.type == type && r.old == old) return r.now;
  return {};
}

std::string_view NewKindName(std::string_view old) {
  for (const Renamed& r : KINDS)
    if (r.old == old) return r.now;
  return {};
}

std::string_view NewAssetKey(std::string_view old) {
  for (const Renamed& r : ASSET_KEYS)
    if (r.old == old) return r.now;
  return {};
}

}  // namespace platform
