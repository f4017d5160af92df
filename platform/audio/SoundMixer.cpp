/*
 * Builds a tree of volume groups from JSON and answers the linear gain of each group. Levels are
 * kept in decibels: a group's own volume plus the parameters attached to it. Changes only mark the
 * cached gains as dirty, and the next GroupGain call recomputes them all in one pass. That pass
 * relies on each parent having a lower index than its children, which loading and AddGroup both
 * ensure.
 */
#include "platform/audio/SoundMixer.h"

#include <cassert>
#include <cmath>

namespace platform {

namespace {
// A missing key yields `fallback`, but a key that is present must hold a number, so an explicit
// null is an error.
float ReadDb(const Json& j, const char* key, float fallback, AssetContext& ctx, const std::string& place) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_number()) ctx.Fail(place + "/" + key, "expected a number of decibels");
  float v = it->get<float>();
  if (!std::isfinite(v)) ctx.Fail(place + "/" + key, "expected a finite number of decibels");
  return v;
}
std::string ReadName(const Json& j, const char* key, AssetContext& ctx, const std::string& place) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string() || it->get<std::string>().empty())
    ctx.Fail(place + "/" + key, "expected a non-empty name");
  return it->get<std::string>();
}
}  // namespace

std::shared_ptr<SoundMixer> SoundMixer::FromJson(const Json& json, AssetContext& ctx) {
  auto mixer = std::make_shared<SoundMixer>();
  auto groups = json.find("groups");
  if (groups == json.end() || !groups->is_array() || groups->empty())
    ctx.Fail("/groups", "expected an array of at least one group");
  for (size_t i = 0; i < groups->size(); ++i) {
    const Json& g = (*groups)[i];
    std::string place = "/groups/" + std::to_string(i);
    if (!g.is_object()) ctx.Fail(place, "expected an object");
    std::string name = ReadName(g, "name", ctx, place);
    // FindGroup returns the first match, so a second group of the same name could never be reached
    // by name.
    if (mixer->FindGroup(name) >= 0) ctx.Fail(place + "/name", "group \"" + name + "\" is listed twice");
    int parent = -1;
    auto p = g.find("parent");
    if (p != g.end() && !p->is_null()) {
      if (!p->is_string()) ctx.Fail(place + "/parent", "expected a group name");
      // Only groups already added can be found, so a group naming itself or a later one is
      // rejected and no cycle can form.
      parent = mixer->FindGroup(p->get<std::string>());
      if (parent < 0) ctx.Fail(place + "/parent", "no group \"" + p->get<std::string>() + "\" listed before this one");
    } else if (i > 0) {
      ctx.Fail(place + "/parent", "only the first group may be without a parent");
    }
    mixer->AddGroup(std::move(name), parent, ReadDb(g, "volume", 0.0f, ctx, place));
  }
  auto params = json.find("parameters");
  if (params != json.end()) {
    if (!params->is_array()) ctx.Fail("/parameters", "expected an array");
    for (size_t i = 0; i < params->size(); ++i) {
      const Json& p = (*params)[i];
      std::string place = "/parameters/" + std::to_string(i);
      if (!p.is_object()) ctx.Fail(place, "expected an object");
      std::string name = ReadName(p, "name", ctx, place);
      std::string group = ReadName(p, "group", ctx, place);
      int g = mixer->FindGroup(group);
      if (g < 0) ctx.Fail(place + "/group", "no group \"" + group + "\"");
      // The group index was checked just above, so a refusal here can only mean a duplicate name.
      if (!mixer->AddParameter(name, g, ReadDb(p, "value", 0.0f, ctx, place)))
        ctx.Fail(place + "/name", "parameter \"" + name + "\" is listed twice");
    }
  }
  return mixer;
}

// Returns the new group's index. A negative parent makes a root, and a parent not yet added is
// treated as none, which keeps parents ahead of their children.
int SoundMixer::AddGroup(std::string name, int parent, float volumeDb) {
  assert(parent < static_cast<int>(_groups.size()));
  if (parent >= static_cast<int>(_groups.size())) parent = -1;
  _groups.push_back({std::move(name), parent, volumeDb});
  _dirty = true;
  return static_cast<int>(_groups.size()) - 1;
}

bool SoundMixer::AddParameter(std::string name, int group, float valueDb) {
  if (group < 0 || group >= static_cast<int>(_groups.size()) || FindParameter(name)) return false;
  _parameters.push_back({std::move(name), group, valueDb});
  _dirty = true;
  return true;
}

const SoundMixer::Parameter* SoundMixer::FindParameter(std::string_view name) const {
  for (const auto& p : _parameters) if (p.name == name) return &p;
  return nullptr;
}

bool SoundMixer::ParameterDb(const std::string& name, float& valueDb) const {
  const Parameter* p = FindParameter(name);
  if (!p) return false;
  valueDb = p->valueDb;
  return true;
}

// The result tells whether the parameter exists, not whether its value changed.
bool SoundMixer::SetParameterDb(const std::string& name, float valueDb) {
  auto* p = const_cast<Parameter*>(FindParameter(name));
  if (!p) return false;
  // A NaN would poison every gain below the group; keep the old value.
  if (std::isnan(valueDb)) return true;
  // Setting the same value again, say every frame, costs no recomputation.
  if (p->valueDb != valueDb) {
    p->valueDb = valueDb;
    _dirty = true;
  }
  return true;
}

int SoundMixer::FindGroup(std::string_view name) const {
  for (size_t i = 0; i < _groups.size(); ++i) if (_groups[i].name == name) return static_cast<int>(i);
  return -1;
}

// Ancestors are left out here; Refresh multiplies them in. A group at -6 dB with parameters at -4
// and 0 dB gives -10 dB.
float SoundMixer::GroupLevelDb(int group) const {
  if (group < 0 || group >= static_cast<int>(_groups.size())) return 0.0f;
  float db = _groups[static_cast<size_t>(group)].volumeDb;
  for (const auto& p : _parameters) if (p.group == group) db += p.valueDb;
  return db;
}

void SoundMixer::Refresh() const {
  _gains.resize(_groups.size());
  // Parents come before their children, so one pass in order suffices.
  for (size_t i = 0; i < _groups.size(); ++i) {
    // With a root at -20 dB (gain 0.1) and a child at -20 dB, the child's cached gain is 0.1 * 0.1
    // = 0.01.
    float own = DbToGain(GroupLevelDb(static_cast<int>(i)));
    int parent = _groups[i].parent;
    _gains[i] = parent >= 0 ? own * _gains[static_cast<size_t>(parent)] : own;
  }
  _dirty = false;
}

// An index outside the groups, such as -1, gives full gain.
float SoundMixer::GroupGain(int group) const {
  if (group < 0 || group >= static_cast<int>(_groups.size())) return 1.0f;
  if (_dirty) Refresh();
  return _gains[static_cast<size_t>(group)];
}

// At or below SILENCE_DB the gain is exactly 0, which also mutes every descendant. The negated
// comparison sends NaN the same way.
float SoundMixer::DbToGain(float db) {
  if (!(db > SILENCE_DB)) return 0.0f;
  return std::pow(10.0f, db / 20.0f);
}

// Zero, negative and NaN gains skip the logarithm and give SILENCE_DB, which is also the floor for
// tiny gains; 0.1 gives -20 dB.
float SoundMixer::GainToDb(float gain) {
  float db = gain > 0 ? 20.0f * std::log10(gain) : SILENCE_DB;
  return db < SILENCE_DB ? SILENCE_DB : db;
}

}  // namespace platform
