#pragma once
// Gives its object's sound source a clip picked at random each time it is
// enabled, so that repeated one-shot effects vary; a source set to play when
// enabled then starts the new clip from the beginning.

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
class AudioClip;
class SoundPlayer;
}  // namespace platform

namespace zarnock {

class AudioClipRandomiser : public platform::Component {
 public:
  /// The variants to choose from; designer-set, expected not to be empty.
  std::vector<std::shared_ptr<platform::AudioClip>> audioClips;

  static void Describe(platform::TypeBuilder<AudioClipRandomiser>& t);

 protected:
  void OnCreated() override;
  void OnEnabled() override;

 private:
  platform::SoundPlayer* _source = nullptr;
};

}  // namespace zarnock
