#pragma once
// Where a sound source plays: a group of a mixer asset, written in designer
// data as "<mixer resource path>:<group name>" (e.g. "Audio/MasterMixer:Sfx")
// or as the mixer's path alone for its root group. An empty string plays
// straight to the output at full gain. A path or group that does not exist
// is a ContentError when the template or scene is read.

#include <memory>
#include <string>

#include "platform/core/TypeRegistry.h"
#include "platform/audio/SoundMixer.h"

namespace platform {

struct AudioOutput {
  std::shared_ptr<SoundMixer> mixer;  // none: straight to the output
  int group = -1;                     // index into the mixer's groups

  /// Resolves "<path>[:<group>]" through the running engine's resources.
  /// Returns false and sets `error` when the mixer or the group is missing.
  static bool Parse(const std::string& text, AudioOutput& out, std::string& error);
  /// Linear gain of the group, including its ancestors (1 without a mixer).
  float Gain() const { return mixer ? mixer->GroupGain(group) : 1.0f; }
};

template <>
struct FieldTraits<AudioOutput> {
  static void Load(const Json& j, AudioOutput& out, FieldContext& ctx) {
    if (j.is_null()) { out = {}; return; }
    if (!j.is_string()) ctx.Fail("expected \"<mixer path>:<group>\"");
    std::string error;
    if (!AudioOutput::Parse(j.get<std::string>(), out, error)) ctx.Fail(error);
  }
  static void Copy(const AudioOutput& s, AudioOutput& d, const CloneContext&) { d = s; }
};

}  // namespace platform
