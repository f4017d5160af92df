/*
 * Runs an AnimationGraph on one object. Reset copies the graph into run state: one value per
 * parameter, one LayerRun per layer, and a flat binding table in which Bind has already resolved
 * child paths, key arrays and tintable components. Advance then takes each layer through the same
 * steps: move time, apply the pose, fire events, try transitions. Poses and events can run other
 * code that switches states, swaps the graph or deactivates the object, so the helpers return
 * false to stop their caller, and an epoch per state entry shows whether a layer still plays what
 * it played before.
 */
#include "platform/anim/GraphPlayer.h"

#include <cmath>

#include "platform/anim/AnimationFacility.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/render/Tintable.h"
#include "platform/ui/UIRect.h"

namespace platform {

ZK_COMPONENT(GraphPlayer, "GraphPlayer");

namespace {
// Slack for comparing accumulated times with event and exit times, so that
// 30 frames of 1/60 s reach an event at 0.5 s. Consecutive windows share
// their edges, so the slack never makes an event fire twice.
constexpr double EPS = 1e-7;
// A frame that wraps a loop more often than this skips the older passes.
constexpr double MAX_WRAPS = 1000;
}  // namespace

void FieldTraits<GraphClock, void>::Load(const Json& j, GraphClock& out, FieldContext& ctx) {
  LoadEnum(j, out, ctx, {{"scaled", GraphClock::Scaled}, {"unscaled", GraphClock::Unscaled}});
}

void GraphPlayer::Describe(TypeBuilder<GraphPlayer>& t) {
  t.Field("graph", &GraphPlayer::graph);
  t.Field("clock", &GraphPlayer::clock);
}

// Reset comes before registration because it applies the first pose. Adding a player that this
// pose had switched off would leave it registered after its OnDisabled had already run.
void GraphPlayer::OnEnabled() {
  Reset();
  // The first pose may have deactivated the object again; OnDisabled has run.
  if (!IsActive()) return;
  if (AnimationFacility* f = AnimationFacility::Current()) f->Add(this);
}

void GraphPlayer::OnDisabled() {
  if (AnimationFacility* f = AnimationFacility::Current()) f->Remove(this);
}

std::string GraphPlayer::Context() const {
  return "GraphPlayer on \"" + GetObject()->Name() + "\" (graph \"" + (_bound ? _bound->Path() : std::string()) + "\")";
}

// Rebuilds all run state from the graph field, so parameter values and current states are lost.
// _epochCounter is deliberately not reset: epochs given out before a Reset then never match one
// given out after it, and an event loop interrupted by a Reset notices the change.
void GraphPlayer::Reset() {
  _bound = graph;
  _values.clear();
  _layers.clear();
  _stateBase.clear();
  _bindingBase.clear();
  _bindings.clear();
  _tints.clear();
  _reported.clear();
  if (!_bound) return;
  // Triggers start unset whatever their default says; only bools take it.
  for (const auto& p : _bound->Parameters()) _values.push_back(p.type == ParameterType::Bool && p.defaultValue ? 1 : 0);
  // Numbers the states of all layers in one sequence. Layers with 3 and 2 states give _stateBase
  // {0, 3}, so state 1 of the second layer is global state 4.
  size_t base = 0;
  for (const auto& l : _bound->Layers()) {
    LayerRun run;
    run.state = l.defaultState;
    run.epoch = ++_epochCounter;
    _layers.push_back(run);
    _stateBase.push_back(base);
    base += l.states.size();
  }
  // Bind has to run before the poses, since ApplyPose reads the binding table. The pose loop ends
  // as soon as one pose has deactivated the object.
  Bind();
  for (size_t i = 0; i < _layers.size(); ++i)
    if (!ApplyPose(i)) return;
}

// Compares pointers, so assigning another graph takes effect at the next call that needs it, and
// parameters set before that go back to defaults.
bool GraphPlayer::EnsureBound() {
  if (graph != _bound) Reset();
  if (_bound) return true;
  Log::Error("GraphPlayer on \"" + GetObject()->Name() + "\" has no graph");
  return false;
}

// Resolves every curve of every state once, so that a pose needs no path lookups or component
// searches. Children are looked up at this moment only; a child added or renamed later is not
// picked up until the next Reset.
void GraphPlayer::Bind() {
  Object* self = GetObject();
  size_t states = 0, curves = 0;
  for (const GraphLayer& layer : _bound->Layers())
    for (const GraphState& state : layer.states) {
      ++states;
      if (state.clip) curves += state.clip->Curves().size();
    }
  _bindingBase.reserve(states + 1);
  _bindings.reserve(curves);
  // The curves of one target mostly follow each other: the target found for
  // a path, its UIRect and its tints serve the next curves of that path.
  const std::string* lastPath = nullptr;
  Object* lastTarget = nullptr;
  UIRect* lastRect = nullptr;
  bool tintsFound = false;
  uint32_t tintFirst = 0, tintCount = 0;
  for (size_t li = 0; li < _bound->Layers().size(); ++li) {
    const GraphLayer& layer = _bound->Layers()[li];
    for (const GraphState& state : layer.states) {
      // Pushed for states without a clip too, as the table is indexed by global state number.
      _bindingBase.push_back(_bindings.size());
      if (!state.clip) continue;
      for (const ClipCurve& curve : state.clip->Curves()) {
        // A curve takes its slot even when its target turns out to be missing. ApplyPose pairs
        // curve i with binding base + i, so leaving one out would shift all bindings behind it.
        Binding& b = _bindings.emplace_back();
        if (!lastPath || *lastPath != curve.path) {
          Object* target = self;
          size_t start = 0;
          // Walks the path one name at a time and stops at the first child not found.
          // "Panel/Title" looks up [0, 5), then [6, 11). An empty path skips the loop and leaves
          // the object itself as the target.
          while (target && start < curve.path.size()) {
            size_t end = curve.path.find('/', start);
            if (end == std::string::npos) end = curve.path.size();
            target = target->FindChild(std::string_view(curve.path).substr(start, end - start));
            start = end + 1;
          }
          lastPath = &curve.path;
          lastTarget = target;
          lastRect = target ? target->Find<UIRect>() : nullptr;
          tintsFound = false;
        }
        Object* target = lastTarget;
        if (!target) {
          Log::Error(Context() + ": state \"" + layer.name + "." + state.name + "\" animates \"" + curve.path +
                     "\", which is not below the object");
          // The binding keeps its null target, which ApplyPose skips.
          continue;
        }
        b.target = target;
        b.rect = lastRect;
        // Points into the clip's own key array; _bound keeps the graph, and through it the clip,
        // alive for as long as the bindings are used.
        b.keys = curve.keys.data();
        b.keyCount = static_cast<uint32_t>(curve.keys.size());
        b.property = curve.property;
        if (curve.property == ClipProperty::Color || curve.property == ClipProperty::Alpha) {
          // Components are searched only once a colour or alpha curve needs them, and the
          // resulting range of _tints is shared by the following curves of the same path.
          if (!tintsFound) {
            tintsFound = true;
            tintFirst = static_cast<uint32_t>(_tints.size());
            // The raw Tintable pointer says nothing about its lifetime, so the Ref to the same
            // component is stored beside it and tested before each use.
            for (const auto& c : target->Components())
              if (auto* t = dynamic_cast<Tintable*>(c.get())) _tints.push_back({Ref<Component>(c.get()), t});
            tintCount = static_cast<uint32_t>(_tints.size()) - tintFirst;
          }
          b.tintFirst = tintFirst;
          b.tintCount = tintCount;
          if (tintCount == 0)
            Log::Error(Context() + ": state \"" + layer.name + "." + state.name + "\" animates the colour of \"" +
                       (curve.path.empty() ? target->Name() : curve.path) + "\", which has nothing to colour");
        }
      }
    }
  }
  // Closing entry, so that the bindings of global state i are the range from entry i up to entry i
  // + 1.
  _bindingBase.push_back(_bindings.size());
}

const GraphState& GraphPlayer::StateOf(size_t layer) const {
  return _bound->Layers()[layer].states[static_cast<size_t>(_layers[layer].state)];
}

// Returns an index valid for both Parameters() and _values, or -1 after logging. Binding first
// matters: the index must belong to the graph that _values was built from.
int GraphPlayer::ParameterIndex(std::string_view name, ParameterType type) {
  if (!EnsureBound()) return -1;
  int i = _bound->FindParameter(name);
  if (i < 0) {
    Log::Error(Context() + " has no parameter \"" + std::string(name) + "\"");
    return -1;
  }
  if (_bound->Parameters()[static_cast<size_t>(i)].type != type) {
    Log::Error(Context() + ": parameter \"" + std::string(name) + "\" is " +
               (type == ParameterType::Bool ? "a trigger, not a bool" : "a bool, not a trigger"));
    return -1;
  }
  return i;
}

void GraphPlayer::SetParameter(std::string_view name, bool value) {
  int i = ParameterIndex(name, ParameterType::Bool);
  if (i >= 0) _values[static_cast<size_t>(i)] = value ? 1 : 0;
}

// Being const, it cannot rebind. When the graph field has changed but Reset has not run yet, it
// answers with the new graph's default instead of a value of the old graph. An unknown name gives
// false without an error.
bool GraphPlayer::Parameter(std::string_view name) const {
  const auto* ctrl = (_bound && _bound == graph) ? _bound.get() : graph.get();
  if (!ctrl) return false;
  int i = ctrl->FindParameter(name);
  if (i < 0) return false;
  if (ctrl != _bound.get()) return ctrl->Parameters()[static_cast<size_t>(i)].defaultValue;
  return _values[static_cast<size_t>(i)] != 0;
}

// The value is a flag and not a count: firing twice before a transition takes it has the effect of
// firing once.
void GraphPlayer::Fire(std::string_view name) {
  int i = ParameterIndex(name, ParameterType::Trigger);
  if (i >= 0) _values[static_cast<size_t>(i)] = 1;
}

void GraphPlayer::CancelFire(std::string_view name) {
  int i = ParameterIndex(name, ParameterType::Trigger);
  if (i >= 0) _values[static_cast<size_t>(i)] = 0;
}

// Prefers the graph field to the bound graph, so just after an assignment it already counts the
// new graph's layers while the state queries below still describe the old one.
int GraphPlayer::LayerCount() const {
  const auto* ctrl = graph ? graph.get() : _bound.get();
  return ctrl ? static_cast<int>(ctrl->Layers().size()) : 0;
}

uint32_t GraphPlayer::CurrentStateId(int layer) const {
  if (!_bound || layer < 0 || static_cast<size_t>(layer) >= _layers.size()) return 0;
  return StateOf(static_cast<size_t>(layer)).id;
}

// FindState gives -1 for an unknown name, which equals no current state, so the answer is false
// and nothing is logged.
bool GraphPlayer::IsInState(int layer, std::string_view stateName) const {
  if (!_bound || layer < 0 || static_cast<size_t>(layer) >= _layers.size()) return false;
  return _bound->FindState(layer, stateName) == _layers[static_cast<size_t>(layer)].state;
}

// Not wrapped: a looping state a quarter into its third pass reports 2.25.
float GraphPlayer::NormalizedTime(int layer) const {
  if (!_bound || layer < 0 || static_cast<size_t>(layer) >= _layers.size()) return 0;
  return static_cast<float>(_layers[static_cast<size_t>(layer)].time);
}

// Only records the new state and time; the pose follows in the next Advance. The layer is checked
// before the lookup so that each mistake gets its own message.
void GraphPlayer::Play(std::string_view stateName, int layer, float normalizedTime) {
  if (!EnsureBound()) return;
  if (layer < 0 || static_cast<size_t>(layer) >= _layers.size()) {
    Log::Error(Context() + " has no layer " + std::to_string(layer));
    return;
  }
  int s = _bound->FindState(layer, stateName);
  if (s < 0) {
    Log::Error(Context() + " has no state \"" + std::string(stateName) + "\" in layer \"" +
               _bound->Layers()[static_cast<size_t>(layer)].name + "\"");
    return;
  }
  Enter(static_cast<size_t>(layer), s, normalizedTime);
}

void GraphPlayer::Play(uint32_t stateId, int layer, float normalizedTime) {
  if (!EnsureBound()) return;
  int s = _bound->FindState(layer, stateId);
  if (s < 0) {
    Log::Error(Context() + " has no state with id " + std::to_string(stateId) + " in layer " + std::to_string(layer));
    return;
  }
  Enter(static_cast<size_t>(layer), s, normalizedTime);
}

// Gives a new epoch even when the same state is entered again, so a restart also ends the event
// loop in progress. A time that is not finite becomes 0, as it would spoil every later time sum.
void GraphPlayer::Enter(size_t layer, int state, double time) {
  LayerRun& run = _layers[layer];
  run.state = state;
  run.time = std::isfinite(time) ? time : 0;
  run.fresh = true;
  run.epoch = ++_epochCounter;
}

void GraphPlayer::Advance(float dt) {
  if (graph != _bound) Reset();
  // Written as !(dt >= 0) so that a NaN is refused along with negative steps.
  if (!_bound || !(dt >= 0) || !IsActive()) return;
  for (size_t i = 0; i < _layers.size(); ++i) {
    const GraphState& state = StateOf(i);
    LayerRun& run = _layers[i];
    const double from = run.time;
    // Converts seconds to passes: 0.1 s at speed 2 in a state of 0.5 s adds 0.4.
    const double to = from + static_cast<double>(dt) * state.speed / state.Duration();
    const bool fresh = run.fresh;
    const uint32_t epoch = run.epoch;
    // Stored before the pose and events run. An event that calls Play writes a new time and fresh
    // flag, and storing ours afterwards would overwrite them.
    run.time = to;
    run.fresh = false;
    if (!ApplyPose(i)) return;
    if (!FireEvents(i, from, to, fresh)) {
      // False has two meanings here. If the player is inactive or its graph was changed, no layer
      // may go on; otherwise only this layer was switched, and its new state starts moving in the
      // next Advance.
      if (!IsActive() || _bound != graph) return;
      continue;  // an event switched this layer's state
    }
    // The window from..to was computed for the state that was current above, so it must not be
    // tested against the exit times of another one.
    if (_layers[i].epoch == epoch && !TryTransitions(i, from, to, fresh)) return;
  }
}

bool GraphPlayer::FireEvent(size_t layer, const ClipEvent& ev, uint32_t epoch) {
  Object* self = GetObject();
  bool called = false;
  if (Engine* e = Engine::Current()) {
    e->Guard(this, "animation event", [&] { called = self->CallOperation(ev.operation, ev.argument); });
  }
  // Each missing operation is logged once until the next Reset, not on every loop of the clip.
  if (!called) {
    bool known = false;
    for (const auto& r : _reported) known = known || r == ev.operation;
    if (!known) {
      _reported.push_back(ev.operation);
      Log::Error(Context() + ": an event calls operation \"" + ev.operation + "\", which no component of \"" +
                 self->Name() + "\" has");
    }
  }
  // Tells the caller whether its event loop may continue. The layer index is checked again because
  // the operation may have led to a Reset with a graph of fewer layers.
  return IsActive() && _bound == graph && layer < _layers.size() && _layers[layer].epoch == epoch;
}

// Fires the events in (from, to], or [from, to] when the state was just entered, so that an event
// at the entry time is not lost. In a looping 2 s clip, going from 0.9 to 1.1 covers 1.8 to 2.2 s:
// an event at 1.9 fires in cycle 0, then one at 0.1 fires in cycle 1 as 2.1.
bool GraphPlayer::FireEvents(size_t layer, double from, double to, bool inclusive) {
  const GraphState& state = StateOf(layer);
  if (!state.clip || state.clip->Events().empty()) return true;
  const std::vector<ClipEvent>& events = state.clip->Events();
  const uint32_t epoch = _layers[layer].epoch;
  // Work in seconds of the clip.
  const double len = state.clip->Length();
  double a = from * len, b = to * len;
  auto inWindow = [&](double t) { return (inclusive ? t >= a - EPS : t > a + EPS) && t <= b + EPS; };
  if (!state.loop) {
    for (const ClipEvent& ev : events)
      if (inWindow(ev.time) && !FireEvent(layer, ev, epoch)) return false;
    return true;
  }
  // The shortened window no longer begins at the entry time, so its start is exclusive again.
  if (b - a > MAX_WRAPS * len) {
    a = b - MAX_WRAPS * len;
    inclusive = false;
  }
  // The slack widens the cycle range on both sides: an event at the very end of the previous pass
  // or at the start of the next may still be in the window. For a start at 0 this gives cycle -1,
  // which the loop below clamps to 0.
  const double firstCycle = std::floor((a - EPS) / len);
  const double lastCycle = std::floor((b + EPS) / len);
  for (double k = std::max(0.0, firstCycle); k <= lastCycle; k += 1) {
    for (const ClipEvent& ev : events) {
      double t = k * len + ev.time;
      if (inWindow(t) && !FireEvent(layer, ev, epoch)) return false;
    }
  }
  return true;
}

// Without looping, an exit time that has been passed keeps holding, so conditions may come true
// later. With looping, it holds only in the advance that passes the point: with atTime 0.75, going
// from 1.6 to 1.8 reaches 1.75 and holds, while 1.8 to 2.0 finds the same 1.75 behind it and does
// not.
bool GraphPlayer::Holds(const GraphTransition& t, const GraphState& s, double from, double to, bool fresh) const {
  for (const TransitionCondition& c : t.conditions) {
    const bool v = _values[static_cast<size_t>(c.parameter)] != 0;
    if (v != c.value) return false;
  }
  if (!t.HasAtTime()) return true;
  const double e = t.atTime;
  if (to < e - EPS) return false;
  if (!s.loop) return true;
  // The last point e, e + 1, e + 2, ... reached by `to` must lie in this advance.
  const double p = e + std::max(0.0, std::floor(to - e + EPS));
  return fresh ? p >= from - EPS : p > from + EPS;
}

// Takes at most one transition per layer and advance. The new state starts at 0, so time beyond
// the exit point is not carried over, and its pose is applied at once over the old one.
bool GraphPlayer::TryTransitions(size_t layer, double from, double to, bool fresh) {
  const GraphLayer& l = _bound->Layers()[layer];
  const GraphState& s = StateOf(layer);
  const GraphTransition* taken = nullptr;
  for (const GraphTransition& t : l.fromAnyState) {
    if (t.target != _layers[layer].state && Holds(t, s, from, to, fresh)) { taken = &t; break; }
  }
  if (!taken) {
    for (const GraphTransition& t : s.transitions) {
      if (Holds(t, s, from, to, fresh)) { taken = &t; break; }
    }
  }
  if (!taken) return true;
  // Only the triggers of the transition taken are cleared. Values are shared by all layers, so a
  // trigger consumed here is already unset for the layers that come later in this Advance.
  for (const TransitionCondition& c : taken->conditions)
    if (_bound->Parameters()[static_cast<size_t>(c.parameter)].type == ParameterType::Trigger)
      _values[static_cast<size_t>(c.parameter)] = 0;
  Enter(layer, taken->target, 0);
  return ApplyPose(layer);
}

// Writes the current state's curves to their targets in file order, so a later curve wins over an
// earlier one on the same property. Returns false only when an active curve has switched this
// player off; the remaining curves are then left out.
bool GraphPlayer::ApplyPose(size_t layer) {
  const GraphState& state = StateOf(layer);
  if (!state.clip) return true;
  const LayerRun& run = _layers[layer];
  double n = run.time;
  // A loop keeps the fraction, 2.25 becoming 0.25; otherwise time stops at 1, which holds the last
  // pose.
  n = state.loop ? n - std::floor(n) : std::min(n, 1.0);
  const float t = static_cast<float>(std::max(0.0, n) * state.clip->Length());
  const size_t base = _bindingBase[_stateBase[layer] + static_cast<size_t>(run.state)];
  const size_t count = state.clip->Curves().size();
  float v[4];
  for (size_t i = 0; i < count; ++i) {
    Binding& b = _bindings[base + i];
    Object* target = b.target.Get();
    if (!target) continue;
    KeyframeClip::Sample(b.keys, b.keyCount, b.property, t, v, b.hint);
    switch (b.property) {
      case ClipProperty::Position:
        // A target with a UIRect is moved through its anchor offset, and the curve's z is not
        // used.
        if (UIRect* r = b.rect.Get()) r->anchorOffset = {v[0], v[1]};
        else target->SetLocalPosition({v[0], v[1], v[2]});
        break;
      case ClipProperty::Scale:
        target->SetLocalScale({v[0], v[1], v[2]});
        break;
      case ClipProperty::Rotation:
        target->SetLocalRotation(Quat::Euler(0, 0, v[0]));
        break;
      case ClipProperty::Color:
        for (uint32_t k = 0; k < b.tintCount; ++k) {
          TintTarget& tt = _tints[b.tintFirst + k];
          if (tt.component) tt.tint->SetTint({v[0], v[1], v[2], v[3]});
        }
        break;
      case ClipProperty::Alpha:
        for (uint32_t k = 0; k < b.tintCount; ++k) {
          TintTarget& tt = _tints[b.tintFirst + k];
          if (!tt.component) continue;
          // Reads the tint back so that only its alpha changes.
          Color c = tt.tint->GetTint();
          c.a = v[0];
          tt.tint->SetTint(c);
        }
        break;
      case ClipProperty::Active:
        // Calls SetActive only on a real change, since the pose is applied on every advance.
        // Switching off the player's own object is what makes IsActive false here.
        if (target->ActiveFlag() != (v[0] > 0.5f)) {
          target->SetActive(v[0] > 0.5f);
          if (!IsActive()) return false;
        }
        break;
    }
  }
  return true;
}

}  // namespace platform
