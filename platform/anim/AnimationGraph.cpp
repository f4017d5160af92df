/*
 * Builds an animation graph from JSON and finds its parameters and states by name or id. FromJson
 * reads parameters first, then inline clips, then each layer's states and finally its transitions,
 * because transitions hold indices into the parameters and states. Problems are reported through
 * ctx.Fail with the JSON path of the bad value, and the code after such a call relies on it not
 * returning.
 */
#include "platform/anim/AnimationGraph.h"

#include <unordered_map>

namespace platform {

namespace {

// Returns a reference into the JSON itself, so it is valid only while that document lives and is
// unchanged.
const std::string& String(const Json& j, const char* key, const AssetContext& ctx, const std::string& place) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
    ctx.Fail(place + "/" + key, std::string("expected a non-empty \"") + key + "\"");
  return it->get_ref<const std::string&>();
}

// A missing key gives nullptr, leaving the caller to decide whether the array is required; a value
// of another type fails.
const Json* Array(const Json& j, const char* key, const AssetContext& ctx, const std::string& place) {
  auto it = j.find(key);
  if (it == j.end()) return nullptr;
  if (!it->is_array()) ctx.Fail(place + "/" + key, "expected an array");
  return &*it;
}

// Borrows the context, graph and parameter list by reference, so it must not outlive the FromJson
// call that creates it.
struct Reader {
  const AssetContext& ctx;
  AnimationGraph& ctrl;
  const std::vector<GraphParameter>& params;
  std::unordered_map<std::string, std::shared_ptr<KeyframeClip>> inlineClips;

  int Parameter(const std::string& name, const std::string& place) const {
    for (size_t i = 0; i < params.size(); ++i) if (params[i].name == name) return static_cast<int>(i);
    ctx.Fail(place, "no parameter named \"" + name + "\"");
  }

  // Resolves "to" into an index within the given layer, so all states of that layer must already
  // be in place. A transition cannot lead to another layer.
  GraphTransition Transition(const Json& j, const GraphLayer& layer, const std::string& place) const {
    ctx.CheckKeys(j, place, {"to", "conditions", "atTime"});
    GraphTransition t;
    const std::string& to = String(j, "to", ctx, place);
    t.target = -1;
    for (size_t i = 0; i < layer.states.size(); ++i) if (layer.states[i].name == to) t.target = static_cast<int>(i);
    if (t.target < 0) ctx.Fail(place + "/to", "no state named \"" + to + "\" in layer \"" + layer.name + "\"");
    if (auto it = j.find("atTime"); it != j.end()) {
      if (!it->is_number() || it->get<float>() < 0) ctx.Fail(place + "/atTime", "expected a normalized time >= 0");
      t.atTime = it->get<float>();
    }
    if (const Json* conds = Array(j, "conditions", ctx, place)) {
      for (size_t i = 0; i < conds->size(); ++i) {
        const Json& c = (*conds)[i];
        std::string cp = place + "/conditions/" + std::to_string(i);
        ctx.CheckKeys(c, cp, {"parameter", "is"});
        TransitionCondition tc;
        tc.parameter = Parameter(String(c, "parameter", ctx, cp), cp + "/parameter");
        auto is = c.find("is");
        // A trigger has no value to compare. For a bool, leaving out "is" keeps the default of
        // TransitionCondition.
        if (params[static_cast<size_t>(tc.parameter)].type == ParameterType::Trigger) {
          if (is != c.end()) ctx.Fail(cp + "/is", "a trigger condition takes no \"is\"");
        } else if (is != c.end()) {
          if (!is->is_boolean()) ctx.Fail(cp + "/is", "expected true or false");
          tc.value = is->get<bool>();
        }
        t.conditions.push_back(tc);
      }
    }
    // With neither a condition nor a time, nothing would say when to take the transition.
    if (t.conditions.empty() && !t.HasAtTime())
      ctx.Fail(place, "a transition needs a condition or an exit time");
    return t;
  }

  // An inline clip wins over a resource of the same name. States that name the same inline clip
  // share one object.
  std::shared_ptr<KeyframeClip> Clip(const std::string& name, const std::string& place) const {
    if (auto it = inlineClips.find(name); it != inlineClips.end()) return it->second;
    std::shared_ptr<KeyframeClip> clip = Resources::Load<KeyframeClip>(name);
    if (!clip) ctx.Fail(place, "no clip \"" + name + "\" (neither in \"clips\" nor at that resource path)");
    return clip;
  }
};

}  // namespace

// 32-bit FNV-1a. The cast to uint8_t keeps ids equal on platforms where char is signed and where
// it is not, which matters for names with non-ASCII bytes.
uint32_t AnimationGraph::StateId(std::string_view fullPath) {
  uint32_t h = 2166136261u;
  for (char c : fullPath) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return h;
}

std::shared_ptr<AnimationGraph> AnimationGraph::FromJson(const Json& json, AssetContext& ctx) {
  ctx.CheckKeys(json, "", {"kind", "parameters", "clips", "layers"});
  auto ctrl = std::make_shared<AnimationGraph>();
  if (const Json* ps = Array(json, "parameters", ctx, "")) {
    for (size_t i = 0; i < ps->size(); ++i) {
      const Json& p = (*ps)[i];
      std::string pp = "/parameters/" + std::to_string(i);
      ctx.CheckKeys(p, pp, {"name", "type", "default"});
      GraphParameter param;
      param.name = String(p, "name", ctx, pp);
      // FindParameter returns the first match, so a second parameter of the same name could never
      // be reached by name.
      for (const auto& other : ctrl->_parameters)
        if (other.name == param.name) ctx.Fail(pp + "/name", "duplicate parameter \"" + param.name + "\"");
      const std::string& type = String(p, "type", ctx, pp);
      if (type == "bool") param.type = ParameterType::Bool;
      else if (type == "trigger") param.type = ParameterType::Trigger;
      else ctx.Fail(pp + "/type", "unknown parameter type \"" + type + "\" (bool or trigger)");
      if (auto d = p.find("default"); d != p.end()) {
        if (param.type == ParameterType::Trigger) ctx.Fail(pp + "/default", "a trigger has no default");
        if (!d->is_boolean()) ctx.Fail(pp + "/default", "expected true or false");
        param.defaultValue = d->get<bool>();
      }
      ctrl->_parameters.push_back(std::move(param));
    }
  }
  Reader r{ctx, *ctrl, ctrl->_parameters, {}};
  if (auto it = json.find("clips"); it != json.end()) {
    if (!it->is_object()) ctx.Fail("/clips", "expected an object of clips by name");
    // Inline clips are parsed before any layer, so states in every layer can use them.
    for (auto c = it->begin(); c != it->end(); ++c) r.inlineClips[c.key()] = KeyframeClip::Parse(*c, ctx, "/clips/" + c.key());
  }
  const Json* layers = Array(json, "layers", ctx, "");
  if (!layers || layers->empty()) ctx.Fail("/layers", "a graph needs at least one layer");
  for (size_t li = 0; li < layers->size(); ++li) {
    const Json& l = (*layers)[li];
    std::string lp = "/layers/" + std::to_string(li);
    ctx.CheckKeys(l, lp, {"name", "defaultState", "states", "fromAnyState"});
    GraphLayer layer;
    layer.name = String(l, "name", ctx, lp);
    for (const auto& other : ctrl->_layers)
      if (other.name == layer.name) ctx.Fail(lp + "/name", "duplicate layer \"" + layer.name + "\"");
    const Json* states = Array(l, "states", ctx, lp);
    if (!states || states->empty()) ctx.Fail(lp + "/states", "a layer needs at least one state");
    // Names first, so that transitions may point forward.
    for (size_t si = 0; si < states->size(); ++si) {
      const Json& s = (*states)[si];
      std::string sp = lp + "/states/" + std::to_string(si);
      ctx.CheckKeys(s, sp, {"name", "clip", "speed", "loop", "transitions"});
      GraphState state;
      state.name = String(s, "name", ctx, sp);
      // The dot separates layer from state in full paths. In layer "Base", a state called
      // "Base.Run" could not be found by that name, since FindState would cut it down to "Run".
      if (state.name.find('.') != std::string::npos) ctx.Fail(sp + "/name", "a state name cannot contain '.'");
      for (const auto& other : layer.states)
        if (other.name == state.name) ctx.Fail(sp + "/name", "duplicate state \"" + state.name + "\"");
      // The layer name is part of the hashed text, so states called "Idle" in two layers hash
      // different paths.
      state.id = StateId(layer.name + "." + state.name);
      if (s.contains("clip")) state.clip = r.Clip(String(s, "clip", ctx, sp), sp + "/clip");
      if (auto sp2 = s.find("speed"); sp2 != s.end()) {
        // The message spells out the limit, so change it together with MAX_SPEED.
        if (!sp2->is_number() || !(sp2->get<float>() >= 0 && sp2->get<float>() <= MAX_SPEED))
          ctx.Fail(sp + "/speed", "expected a number from 0 to 1000");
        state.speed = sp2->get<float>();
      }
      if (auto lo = s.find("loop"); lo != s.end()) {
        if (!lo->is_boolean()) ctx.Fail(sp + "/loop", "expected true or false");
        state.loop = lo->get<bool>();
      }
      layer.states.push_back(std::move(state));
    }
    // The second pass adds only to each state's own transitions. The states vector no longer
    // grows, so the indices stored as targets stay correct.
    for (size_t si = 0; si < states->size(); ++si) {
      std::string sp = lp + "/states/" + std::to_string(si);
      if (const Json* ts = Array((*states)[si], "transitions", ctx, sp))
        for (size_t ti = 0; ti < ts->size(); ++ti)
          layer.states[si].transitions.push_back(r.Transition((*ts)[ti], layer, sp + "/transitions/" + std::to_string(ti)));
    }
    if (const Json* ts = Array(l, "fromAnyState", ctx, lp))
      for (size_t ti = 0; ti < ts->size(); ++ti)
        layer.fromAnyState.push_back(r.Transition((*ts)[ti], layer, lp + "/fromAnyState/" + std::to_string(ti)));
    if (l.contains("defaultState")) {
      const std::string& d = String(l, "defaultState", ctx, lp);
      // Set to -1 so an unknown name can be detected. When the key is absent, the layer keeps the
      // initial value from GraphLayer.
      layer.defaultState = -1;
      for (size_t i = 0; i < layer.states.size(); ++i) if (layer.states[i].name == d) layer.defaultState = static_cast<int>(i);
      if (layer.defaultState < 0) ctx.Fail(lp + "/defaultState", "no state named \"" + d + "\" in layer \"" + layer.name + "\"");
    }
    // Counted before the move on the next line, which takes the states out of `layer`.
    ctrl->_stateCount += layer.states.size();
    ctrl->_layers.push_back(std::move(layer));
  }
  return ctrl;
}

// Returns an index into the parameters, or -1 when the name is unknown. The comparison is exact,
// including case.
int AnimationGraph::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < _parameters.size(); ++i) if (_parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// Accepts a bare state name or a full path. For layer "Base", "Base.Run" has a '.' at index 4, so
// 5 characters are dropped and "Run" is looked up. The length test comes first to keep that index
// in range. A path that names another layer is not shortened and so matches nothing, as state
// names hold no dots.
int AnimationGraph::FindState(int layer, std::string_view name) const {
  if (layer < 0 || static_cast<size_t>(layer) >= _layers.size()) return -1;
  const GraphLayer& l = _layers[static_cast<size_t>(layer)];
  if (name.size() > l.name.size() && name.substr(0, l.name.size()) == l.name && name[l.name.size()] == '.')
    name.remove_prefix(l.name.size() + 1);
  for (size_t i = 0; i < l.states.size(); ++i) if (l.states[i].name == name) return static_cast<int>(i);
  return -1;
}

// The id must be StateId of the full "Layer.State" path, as set in FromJson; a hash of the bare
// state name is a different id. A layer out of range gives -1, as in the lookup by name.
int AnimationGraph::FindState(int layer, uint32_t id) const {
  if (layer < 0 || static_cast<size_t>(layer) >= _layers.size()) return -1;
  const GraphLayer& l = _layers[static_cast<size_t>(layer)];
  for (size_t i = 0; i < l.states.size(); ++i) if (l.states[i].id == id) return static_cast<int>(i);
  return -1;
}

}  // namespace platform
