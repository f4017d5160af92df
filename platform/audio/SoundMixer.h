#pragma once
// A mixer asset (kind "mixer"): a tree of groups, each with a volume in
// decibels, and named exposed parameters, each bound to one group. A group's
// level is its own volume plus the values of every parameter bound to it
// (decibels add); its gain is 10^(dB / 20) times its parent's gain. A level at
// or below SILENCE_DB is silence (gain 0).
//
//   { "kind": "mixer",
//     "groups": [ { "name": "Master" },
//                 { "name": "Music", "parent": "Master", "volume": -3 },
//                 { "name": "Sfx", "parent": "Master" } ],
//     "parameters": [ { "name": "MusicVolume", "group": "Music", "value": -10 } ] }
//
// Parents are listed before their children; the first group is the root.
// Parameter values persist only while the engine runs (the asset is cached
// per engine).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Resources.h"

namespace platform {

class SoundMixer : public Asset {
 public:
  static constexpr const char* KIND = "mixer";
  /// Levels at or below this many decibels are silent.
  static constexpr float SILENCE_DB = -80.0f;

  static std::shared_ptr<SoundMixer> FromJson(const Json& json, AssetContext& ctx);

  /// Adds a group (code-built mixers). `parent` is -1 for a root; returns the
  /// group's index.
  int AddGroup(std::string name, int parent = -1, float volumeDb = 0.0f);
  /// Adds an exposed parameter bound to `group`; false when the name is taken
  /// or the group does not exist.
  bool AddParameter(std::string name, int group, float valueDb = 0.0f);

  /// Reads a parameter in decibels; false (and `valueDb` untouched) for an
  /// unknown name.
  bool ParameterDb(const std::string& name, float& valueDb) const;
  /// Writes a parameter in decibels; false for an unknown name.
  bool SetParameterDb(const std::string& name, float valueDb);

  /// Index of the group with this name, or -1.
  int FindGroup(std::string_view name) const;
  size_t GroupCount() const { return _groups.size(); }
  const std::string& GroupName(int group) const { return _groups[static_cast<size_t>(group)].name; }
  int GroupParent(int group) const { return _groups[static_cast<size_t>(group)].parent; }
  /// The group's own level in decibels: its volume plus its parameters.
  float GroupLevelDb(int group) const;
  /// Linear gain of the group including its ancestors; 1 for -1.
  float GroupGain(int group) const;

  /// 10^(dB / 20), and 0 at or below SILENCE_DB.
  static float DbToGain(float db);
  /// 20 log10(gain), and SILENCE_DB for gains that small or smaller.
  static float GainToDb(float gain);

 private:
  struct Group {
    std::string name;
    int parent = -1;
    float volumeDb = 0.0f;
  };
  struct Parameter {
    std::string name;
    int group = 0;
    float valueDb = 0.0f;
  };
  const Parameter* FindParameter(std::string_view name) const;
  void Refresh() const;

  std::vector<Group> _groups;
  std::vector<Parameter> _parameters;
  // Gains cached until a parameter or a group changes.
  mutable std::vector<float> _gains;
  mutable bool _dirty = true;
};

}  // namespace platform
