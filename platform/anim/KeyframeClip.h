#pragma once
// A clip: keyframed properties of an object and its descendants, and events
// that call operations by name. A clip is a file of kind "clip" under
// content/ or sits inline in a graph (see AnimationGraph.h).
//
//   { "kind": "clip", "length": 1.0,
//     "curves": [
//       { "path": "Panel/Title", "property": "alpha", "keys": [[0, 0], [0.5, 1]] },
//       { "path": "", "property": "scale", "keys": [{ "time": 0, "value": [1, 1] }] }
//     ],
//     "events": [ { "time": 1.0, "operation": "ActuallyPlay", "argument": "" } ] }
//
// `path` addresses the target below the animator's object by child names
// ("" is the object itself). Properties and their key values:
//   position  [x, y] or [x, y, z]   local position; on an object with a
//                                   UIRect, its anchored position (x, y)
//   scale     s, [x, y] or [x, y, z] local scale
//   rotation  degrees about z       local rotation
//   color     "#rrggbb[aa]" or [r, g, b, a]  tint of every Tintable component
//   alpha     number in [0, 1]      alpha of that tint only
//   active    true or false         the target's active flag (step keys)
// Keys are in seconds, strictly increasing, within [0, length]; values
// between keys are linear (step for `active`); before the first key the
// first value holds, after the last the last. `length` defaults to the last
// key or event time and must be above 0. Event times are seconds in
// [0, length]; `argument` is optional.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Resources.h"

namespace platform {

enum class ClipProperty : uint8_t { Position, Scale, Rotation, Color, Alpha, Active };

struct ClipKey {
  float time = 0;     // seconds
  float value[4]{};   // position/scale: x y z; rotation: z; color: r g b a; alpha, active: [0]
};

struct ClipCurve {
  std::string path;   // "" or "Child/Grandchild"
  ClipProperty property = ClipProperty::Position;
  std::vector<ClipKey> keys;  // at least one, sorted by time
};

struct ClipEvent {
  float time = 0;     // seconds
  std::string operation;
  std::string argument;
};

class KeyframeClip : public Asset {
 public:
  static constexpr const char* KIND = "clip";
  /// Shortest clip length in seconds; shorter ones would loop without end.
  static constexpr float MIN_LENGTH = 0.001f;
  static std::shared_ptr<KeyframeClip> FromJson(const Json& json, AssetContext& ctx);
  /// Reads a clip description found at `place` of `ctx`'s file (inline clips).
  static std::shared_ptr<KeyframeClip> Parse(const Json& json, const AssetContext& ctx, const std::string& place);

  /// Seconds, above 0.
  float Length() const { return _length; }
  const std::vector<ClipCurve>& Curves() const { return _curves; }
  /// Sorted by time (ties keep file order).
  const std::vector<ClipEvent>& Events() const { return _events; }

  /// The curve's value at `time` seconds; `hint` is a key index to start
  /// the search from (updated), so sampling forward in time is O(1).
  static void Sample(const ClipCurve& curve, float time, float out[4], size_t& hint) {
    Sample(curve.keys.data(), curve.keys.size(), curve.property, time, out, hint);
  }
  /// The same on a curve's keys and property, as a player keeps them.
  static void Sample(const ClipKey* keys, size_t n, ClipProperty property, float time, float out[4], size_t& hint);

 private:
  float _length = 0;
  std::vector<ClipCurve> _curves;
  std::vector<ClipEvent> _events;
};

}  // namespace platform
