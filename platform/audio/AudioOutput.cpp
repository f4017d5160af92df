/*
 * Turns the text naming a mixer and a group into an AudioOutput by loading the mixer and looking
 * the group up in it; `out` is written only on success, so a failed parse leaves it as it was.
 */
#include "platform/audio/AudioOutput.h"

#include "platform/core/Resources.h"

namespace platform {

bool AudioOutput::Parse(const std::string& text, AudioOutput& out, std::string& error) {
  if (text.empty()) {
    out = {};
    return true;
  }
  size_t colon = text.rfind(':');
  std::string path = colon == std::string::npos ? text : text.substr(0, colon);
  auto mixer = Resources::Load<SoundMixer>(path);
  if (!mixer) {
    error = "no mixer at resource path \"" + path + "\"";
    return false;
  }
  // Without a colon the sound plays through group 0, the mixer's first.
  int group = 0;
  if (colon != std::string::npos) {
    std::string name = text.substr(colon + 1);
    group = mixer->FindGroup(name);
    if (group < 0) {
      error = "mixer \"" + path + "\" has no group \"" + name + "\"";
      return false;
    }
  }
  out.mixer = std::move(mixer);
  out.group = group;
  return true;
}

}  // namespace platform
