/*
 * Reads keyframe clips from JSON and samples their curves. Parse checks everything while loading
 * (key order, value types, the clip's length) and reports errors with their place in the file, so
 * that Sample and the player can work without checks. ReadCurve and ReadValue turn each curve into
 * keys of up to four floats, whatever the property, which lets a single interpolation routine
 * serve them all. Events are sorted by time at the end, an order the player's event loop relies
 * on.
 */
#include "platform/anim/KeyframeClip.h"

#include <algorithm>
#include <cmath>

#include "platform/core/TypeRegistry.h"

namespace platform {

namespace {

// ReadCurve casts an index in this table to ClipProperty, so the names must stand in the order of
// the enum's values.
const char* PROPERTY_NAMES[] = {"position", "scale", "rotation", "color", "alpha", "active"};

// Callers use the result right away; here as in the readers below, the code after ctx.Fail counts
// on it not returning.
float Number(const Json& j, const AssetContext& ctx, const std::string& place) {
  if (!j.is_number()) ctx.Fail(place, "expected a number");
  return j.get<float>();
}

// Writes only the components the property uses: one for rotation, alpha and active, three for
// position and scale, four for colour. ApplyPose reads the same ones back.
void ReadValue(const Json& j, ClipProperty p, ClipKey& key, const AssetContext& ctx, const std::string& place) {
  FieldContext fc{nullptr, ctx.file, place};
  switch (p) {
    case ClipProperty::Position: {
      Vec3 v = detail::ReadVec3(j, fc, 0);
      key.value[0] = v.x; key.value[1] = v.y; key.value[2] = v.z;
      break;
    }
    case ClipProperty::Scale: {
      // A single number scales x and y alike and leaves z at 1: 2 becomes (2, 2, 1).
      Vec3 v = j.is_number() ? Vec3{j.get<float>(), j.get<float>(), 1} : detail::ReadVec3(j, fc, 1);
      key.value[0] = v.x; key.value[1] = v.y; key.value[2] = v.z;
      break;
    }
    case ClipProperty::Rotation:
      key.value[0] = Number(j, ctx, place);
      break;
    case ClipProperty::Color: {
      Color c = detail::ReadColor(j, fc);
      key.value[0] = c.r; key.value[1] = c.g; key.value[2] = c.b; key.value[3] = c.a;
      break;
    }
    case ClipProperty::Alpha:
      key.value[0] = Number(j, ctx, place);
      if (key.value[0] < 0 || key.value[0] > 1) ctx.Fail(place, "alpha must be within [0, 1]");
      break;
    case ClipProperty::Active:
      if (!j.is_boolean()) ctx.Fail(place, "expected true or false");
      // Stored as 1 or 0; ApplyPose turns it back into a bool by comparing with 0.5.
      key.value[0] = j.get<bool>() ? 1.0f : 0.0f;
      break;
  }
}

ClipCurve ReadCurve(const Json& j, const AssetContext& ctx, const std::string& place) {
  ctx.CheckKeys(j, place, {"path", "property", "keys"});
  ClipCurve c;
  if (auto it = j.find("path"); it != j.end()) {
    if (!it->is_string()) ctx.Fail(place + "/path", "expected a child path such as \"Panel/Title\"");
    c.path = it->get<std::string>();
    // Slashes at the ends or doubled would produce empty child names when GraphPlayer::Bind splits
    // the path. An empty path is allowed and means the object itself.
    if (!c.path.empty() && (c.path.front() == '/' || c.path.back() == '/' || c.path.find("//") != std::string::npos))
      ctx.Fail(place + "/path", "malformed child path \"" + c.path + "\"");
  }
  auto prop = j.find("property");
  if (prop == j.end() || !prop->is_string()) ctx.Fail(place + "/property", "expected a property name");
  const std::string& name = prop->get_ref<const std::string&>();
  auto found = std::find_if(std::begin(PROPERTY_NAMES), std::end(PROPERTY_NAMES), [&](const char* n) { return name == n; });
  if (found == std::end(PROPERTY_NAMES))
    ctx.Fail(place + "/property", "unknown property \"" + name + "\" (position, scale, rotation, color, alpha, active)");
  c.property = static_cast<ClipProperty>(found - std::begin(PROPERTY_NAMES));
  auto keys = j.find("keys");
  if (keys == j.end() || !keys->is_array() || keys->empty()) ctx.Fail(place + "/keys", "expected a non-empty array of keys");
  for (size_t i = 0; i < keys->size(); ++i) {
    const Json& k = (*keys)[i];
    std::string kp = place + "/keys/" + std::to_string(i);
    ClipKey key;
    const Json* value = nullptr;
    // Both spellings of a key end in the same time and value pointer, so the checks below apply to
    // either.
    if (k.is_array() && k.size() == 2) {
      key.time = Number(k[0], ctx, kp + "/0");
      value = &k[1];
    } else if (k.is_object()) {
      ctx.CheckKeys(k, kp, {"time", "value"});
      if (!k.contains("time") || !k.contains("value")) ctx.Fail(kp, "a key needs \"time\" and \"value\"");
      key.time = Number(k["time"], ctx, kp + "/time");
      value = &k["value"];
    } else {
      ctx.Fail(kp, "expected [time, value] or { \"time\": ..., \"value\": ... }");
    }
    if (key.time < 0) ctx.Fail(kp, "key time must not be negative");
    // Strictly increasing times keep the divisor in Sample above zero. Keys at 0, 0.5 and 0.5 are
    // refused; a jump needs two slightly different times.
    if (!c.keys.empty() && key.time <= c.keys.back().time) ctx.Fail(kp, "key times must increase");
    ReadValue(*value, c.property, key, ctx, kp);
    c.keys.push_back(key);
  }
  return c;
}

}  // namespace

// Works on a copy without "kind", because Parse accepts only the keys of a clip itself and would
// report it as unknown.
std::shared_ptr<KeyframeClip> KeyframeClip::FromJson(const Json& json, AssetContext& ctx) {
  Json copy = json;
  copy.erase("kind");
  return Parse(copy, ctx, "");
}

// The place is put in front of every error location; FromJson passes an empty one because its clip
// is the root of the file.
std::shared_ptr<KeyframeClip> KeyframeClip::Parse(const Json& json, const AssetContext& ctx, const std::string& place) {
  ctx.CheckKeys(json, place, {"length", "curves", "events"});
  auto clip = std::make_shared<KeyframeClip>();
  float last = 0;
  if (auto it = json.find("curves"); it != json.end()) {
    if (!it->is_array()) ctx.Fail(place + "/curves", "expected an array");
    for (size_t i = 0; i < it->size(); ++i) {
      clip->_curves.push_back(ReadCurve((*it)[i], ctx, place + "/curves/" + std::to_string(i)));
      // The last key is also the latest, and ReadCurve never returns a curve without keys.
      last = std::max(last, clip->_curves.back().keys.back().time);
    }
  }
  if (auto it = json.find("events"); it != json.end()) {
    if (!it->is_array()) ctx.Fail(place + "/events", "expected an array");
    for (size_t i = 0; i < it->size(); ++i) {
      const Json& e = (*it)[i];
      std::string ep = place + "/events/" + std::to_string(i);
      ctx.CheckKeys(e, ep, {"time", "operation", "argument"});
      ClipEvent ev;
      if (!e.contains("time")) ctx.Fail(ep, "an event needs a \"time\"");
      ev.time = Number(e["time"], ctx, ep + "/time");
      if (ev.time < 0) ctx.Fail(ep + "/time", "event time must not be negative");
      auto op = e.find("operation");
      if (op == e.end() || !op->is_string() || op->get_ref<const std::string&>().empty())
        ctx.Fail(ep + "/operation", "expected an operation name");
      ev.operation = op->get<std::string>();
      if (auto a = e.find("argument"); a != e.end()) {
        if (!a->is_string()) ctx.Fail(ep + "/argument", "expected a string");
        ev.argument = a->get<std::string>();
      }
      last = std::max(last, ev.time);
      clip->_events.push_back(std::move(ev));
    }
  }
  // Without "length" the clip ends at its latest key or event: keys up to 1.5 and an event at 2
  // give 2 s. A given length may be longer, which holds the last values, but not shorter.
  clip->_length = last;
  if (auto it = json.find("length"); it != json.end()) {
    clip->_length = Number(*it, ctx, place + "/length");
    if (last > clip->_length) ctx.Fail(place + "/length", "a key or event lies after the clip's length");
  }
  // The negated comparison also catches NaN. The player divides by this length, so zero must not
  // get through.
  if (!(clip->_length >= MIN_LENGTH) || !std::isfinite(clip->_length))
    ctx.Fail(place.empty() ? "/length" : place + "/length", "a clip needs a finite length of at least 0.001 s");
  // Stable, so events at the same time fire in file order.
  std::stable_sort(clip->_events.begin(), clip->_events.end(),
                   [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  return clip;
}

// Finds the last key at or before the time, starting from the hint of the previous call. Forward
// playback thus moves few keys at a time; when time has gone back, as after a loop, the search
// restarts at key 0. Keys must be sorted by time. Without keys, out is left untouched.
void KeyframeClip::Sample(const ClipKey* k, size_t n, ClipProperty property, float time, float out[4], size_t& hint) {
  if (n == 0) return;
  if (hint >= n) hint = 0;
  if (k[hint].time > time) hint = 0;
  while (hint + 1 < n && k[hint + 1].time <= time) ++hint;
  const ClipKey& a = k[hint];
  // Outside the keys the nearest one is held. Active never blends: it keeps a key's value until
  // the next key is reached.
  if (time <= a.time || hint + 1 == n || property == ClipProperty::Active) {
    const ClipKey& only = (time < a.time) ? k[0] : a;
    for (int i = 0; i < 4; ++i) out[i] = only.value[i];
    return;
  }
  const ClipKey& b = k[hint + 1];
  // With keys 10 at 1 s and 20 at 3 s, time 1.5 gives t = 0.25 and the value 12.5.
  float t = (time - a.time) / (b.time - a.time);
  for (int i = 0; i < 4; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * t;
}

}  // namespace platform
