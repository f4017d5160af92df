#pragma once
// Plays an AnimationGraph on its object: keeps the parameter values and
// the current state and time of every layer, applies the clips' curves to the
// object and its descendants, and calls the clips' events as operations by
// name on the components of its own object (Object::CallOperation).
//
// Players advance at frame step 7 (AnimationFacility), in the order they
// were enabled, with the scaled frame time, or the unscaled one when
// `clock` is "unscaled" (screens that animate while the game is
// stopped). On enable every layer starts its default state at time 0 with
// the parameters at their defaults; the graph's defaults come back on
// each enable.
//
// Time is normalized per state: 0 at its start, 1 after one pass; it keeps
// growing (a looping state wraps its pose and events, a non-looping one holds
// its last pose). Events fire in time order, exactly once each time the
// playback passes their time, also when one frame passes several of them or
// wraps a loop several times. An event whose operation no component of the
// object has logs an error naming the graph and the operation.
//
// Misuse (an unknown parameter or state, a parameter of the other type, no
// graph) logs an error and changes nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationGraph.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

class Tintable;
class UIRect;

enum class GraphClock : uint8_t { Scaled, Unscaled };

template <>
struct FieldTraits<GraphClock, void> {
  static void Load(const Json& j, GraphClock& out, FieldContext& ctx);
  static void Copy(const GraphClock& s, GraphClock& d, const CloneContext&) { d = s; }
};

class GraphPlayer : public Component {
 public:
  /// The state machine to play (designer field: a resource path).
  std::shared_ptr<AnimationGraph> graph;
  /// "scaled" (game time) or "unscaled" (real time).
  GraphClock clock = GraphClock::Scaled;

  static void Describe(TypeBuilder<GraphPlayer>& t);

  /// Id of a state's full path "Layer.State", as CurrentStateId reports it.
  static uint32_t StateId(std::string_view layerDotState) { return AnimationGraph::StateId(layerDotState); }

  void SetParameter(std::string_view name, bool value);
  bool Parameter(std::string_view name) const;
  /// Sets a trigger; it stays set until a transition consumes it.
  void Fire(std::string_view name);
  void CancelFire(std::string_view name);

  int LayerCount() const;
  /// The current state's full path id on `layer`; 0 for a missing layer.
  uint32_t CurrentStateId(int layer) const;
  /// Whether `layer` plays the state named "State" (or "Layer.State").
  bool IsInState(int layer, std::string_view stateName) const;
  /// Normalized time of the current state of `layer` (0 for a missing layer).
  float NormalizedTime(int layer) const;
  /// Switches `layer` to a state ("State" or "Layer.State") at a normalized
  /// time; events at exactly that time fire in the next advance.
  void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);
  /// The same by full path id (CurrentStateId).
  void Play(uint32_t stateId, int layer, float normalizedTime);

  /// Advances every layer by `dt` seconds: time, events, transitions, pose.
  /// Called by the animation facility; tests may call it directly.
  void Advance(float dt);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  struct LayerRun {
    int state = 0;
    double time = 0;      // normalized
    bool fresh = true;    // entered or played since the last advance
    uint32_t epoch = 0;   // new on every state change (from _epochCounter)
  };
  struct TintTarget {
    Ref<Component> component;
    Tintable* tint = nullptr;
  };
  struct Binding {
    const ClipKey* keys = nullptr;  // the curve's, kept here so a pose reads the bindings only
    uint32_t keyCount = 0;
    ClipProperty property = ClipProperty::Position;
    Ref<Object> target;
    Ref<UIRect> rect;        // the target's UIRect, when it has one
    uint32_t tintFirst = 0;  // the target's Tintable components: _tints[tintFirst, +tintCount)
    uint32_t tintCount = 0;
    size_t hint = 0;         // last key index sampled
  };

  void Reset();
  void Bind();
  bool EnsureBound();
  std::string Context() const;
  int ParameterIndex(std::string_view name, ParameterType type);
  void Enter(size_t layer, int state, double time);
  bool FireEvents(size_t layer, double from, double to, bool inclusive);
  bool FireEvent(size_t layer, const ClipEvent& ev, uint32_t epoch);
  /// False when the new state's pose deactivated or disabled the animator.
  bool TryTransitions(size_t layer, double from, double to, bool fresh);
  bool Holds(const GraphTransition& t, const GraphState& s, double from, double to, bool fresh) const;
  bool ApplyPose(size_t layer);
  const GraphState& StateOf(size_t layer) const;

  std::shared_ptr<AnimationGraph> _bound;  // graph the runtime state belongs to
  std::vector<uint8_t> _values;                // parameter values
  std::vector<LayerRun> _layers;
  std::vector<size_t> _stateBase;              // first global state index per layer
  std::vector<size_t> _bindingBase;            // first binding per global state (+1 sentinel)
  std::vector<Binding> _bindings;
  std::vector<TintTarget> _tints;              // of the colour and alpha bindings, per target
  uint32_t _epochCounter = 0;
  std::vector<std::string> _reported;          // operations already reported missing
  size_t _registrySlot = static_cast<size_t>(-1);
  friend class AnimationFacility;
};

}  // namespace platform
