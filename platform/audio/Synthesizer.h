#pragma once
// Turns a sound recipe (the JSON of a "sound" content file) into mono
// samples at AudioClip::SAMPLE_RATE: layered oscillators with envelopes,
// pitch slides and swept filters for effects, and a step sequencer of
// instruments and note patterns for music. The recipe format is described in
// platform/audio/README.md.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Resources.h"

namespace platform {

struct SynthesisPlan;

/// One recipe rendered a little at a time (so a long track can be made
/// between frames): reading it (in the constructor) throws as Render does;
/// Step renders some more; Take finishes and hands over the samples, the
/// same as Render's.
class SynthesisJob {
 public:
  SynthesisJob(const Json& recipe, const AssetContext& ctx);
  ~SynthesisJob();
  SynthesisJob(const SynthesisJob&) = delete;
  SynthesisJob& operator=(const SynthesisJob&) = delete;

  size_t FrameCount() const;
  /// Renders up to `strokes` more notes' layers; true once all are done.
  bool Step(size_t strokes);
  std::vector<float> Take();

 private:
  std::unique_ptr<SynthesisPlan> _plan;
  std::vector<float> _out;
  size_t _next = 0;
  bool _leveled = false;
};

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
