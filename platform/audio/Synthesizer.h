#pragma once
// Turns a sound recipe (the JSON of a "sound" content file) into mono
// samples at AudioClip::SAMPLE_RATE: layered oscillators with envelopes,
// pitch slides and swept filters for effects, and a step sequencer of
// instruments and note patterns for music. The recipe format is described in
// platform/audio/README.md.

#include <cstddef>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Resources.h"

namespace platform {

class Synthesizer {
 public:
  /// Longest clip a recipe may ask for, in seconds.
  static constexpr double MAX_LENGTH = 600.0;

  /// Renders the recipe. A malformed recipe throws ContentError naming the
  /// file (from `ctx`) and the place in it.
  static std::vector<float> Render(const Json& recipe, const AssetContext& ctx);
  /// Reads the recipe as Render does, throwing the same errors, and returns
  /// the number of samples Render would make, without making them.
  static size_t Check(const Json& recipe, const AssetContext& ctx);
};

}  // namespace platform
