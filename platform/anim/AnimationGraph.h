#pragma once
// An animation state machine: parameters, layers of states with clips, and
// transitions between them. A file of kind "graph" under content/:
//
//   { "kind": "graph",
//     "parameters": [ { "name": "Play", "type": "trigger" },
//                     { "name": "IsEndGame", "type": "bool", "default": false } ],
//     "clips": { "Intro": { <clip, see KeyframeClip.h> } },
//     "layers": [
//       { "name": "Base", "defaultState": "Intro",
//         "states": [
//           { "name": "Intro", "clip": "Intro", "speed": 1, "loop": false,
//             "transitions": [ { "to": "Idle", "atTime": 1 } ] },
//           { "name": "Idle", "clip": "Animations/MenuIdle", "loop": true,
//             "transitions": [ { "to": "Out", "conditions": [ { "parameter": "Play" } ] } ] },
//           { "name": "Out", "clip": "Out" } ],
//         "fromAnyState": [
//           { "to": "Intro", "conditions": [ { "parameter": "IsEndGame", "is": false } ] } ] } ] }
//
// A state's "clip" names an inline clip of "clips" or, failing that, a clip
// file by resource path; a state without a clip lasts one second and
// animates nothing. "speed" (>= 0) multiplies the state's playback rate.
//
// Transitions: all conditions must hold (a bool equals "is", default true;
// a trigger is set); "atTime" (normalized, optional) adds that the state
// has played that far (a looping state: each time it passes that point of
// a loop). A transition needs a condition or an exit time. Transitions are
// immediate (no cross-fade); taking one consumes the triggers it tested.
// Per layer and frame, after the current state advances, the any-state
// transitions are tried first, then the state's own, in file order; the
// first that holds is taken. An any-state transition never re-enters the
// state that is already playing.
//
// Unknown states, parameters, clips or keys are content errors naming the
// file and the place.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/KeyframeClip.h"
#include "platform/core/Json.h"
#include "platform/core/Resources.h"

namespace platform {

enum class ParameterType : uint8_t { Bool, Trigger };

struct GraphParameter {
  std::string name;
  ParameterType type = ParameterType::Bool;
  bool defaultValue = false;
};

struct TransitionCondition {
  int parameter = 0;  // index in Parameters()
  bool value = true;  // bools: the value required; triggers: always true
};

struct GraphTransition {
  int target = 0;                 // state index in the layer
  std::vector<TransitionCondition> conditions;
  float atTime = -1;            // normalized; below 0: none
  bool HasAtTime() const { return atTime >= 0; }
};

struct GraphState {
  std::string name;
  uint32_t id = 0;                // AnimationGraph::StateId("Layer.State")
  std::shared_ptr<KeyframeClip> clip;  // may be null
  float speed = 1;
  bool loop = false;
  std::vector<GraphTransition> transitions;
  /// Seconds of one pass at speed 1.
  float Duration() const { return clip ? clip->Length() : 1.0f; }
};

struct GraphLayer {
  std::string name;
  int defaultState = 0;
  std::vector<GraphState> states;
  std::vector<GraphTransition> fromAnyState;
};

class AnimationGraph : public Asset {
 public:
  static constexpr const char* KIND = "graph";
  /// Fastest state speed; faster ones would fire events without end.
  static constexpr float MAX_SPEED = 1000.0f;
  static std::shared_ptr<AnimationGraph> FromJson(const Json& json, AssetContext& ctx);

  /// Stable 32-bit id of a state's full path "Layer.State" (FNV-1a).
  static uint32_t StateId(std::string_view fullPath);

  const std::vector<GraphParameter>& Parameters() const { return _parameters; }
  const std::vector<GraphLayer>& Layers() const { return _layers; }
  /// Index of the parameter, or -1.
  int FindParameter(std::string_view name) const;
  /// Index of the state in the layer by "State" or "Layer.State", or -1.
  int FindState(int layer, std::string_view name) const;
  /// Index of the state in the layer by id, or -1.
  int FindState(int layer, uint32_t id) const;
  /// Number of states over all layers.
  size_t StateCount() const { return _stateCount; }

 private:
  std::vector<GraphParameter> _parameters;
  std::vector<GraphLayer> _layers;
  size_t _stateCount = 0;
};

}  // namespace platform
