#pragma once
// Registers the sound sources on its object and its active descendants with
// the SoundController, under names taken from their objects' names. Enabling
// registers every listed source; a change of children (a child added or
// removed) registers the sources that appeared and deregisters the ones that
// went; disabling deregisters them all. Activating or deactivating an
// existing child is not a change of children: it is seen at the next one.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class SoundPlayer;
template <class C>
class TypeBuilder;
}  // namespace platform

namespace vantrel {

class SoundLibrary : public platform::Component {
 public:
  static void Describe(platform::TypeBuilder<SoundLibrary>&);
  /// The sources this library has registered and not yet deregistered.
  size_t RegisteredCount() const { return _sounds.size(); }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnChildrenChanged() override;

 private:
  void UpdateSounds();

  std::vector<platform::Ref<platform::SoundPlayer>> _sounds;
  std::vector<platform::Ref<platform::SoundPlayer>> _previous;  // scratch of UpdateSounds
  std::vector<platform::SoundPlayer*> _listed;                  // scratch of UpdateSounds
};

}  // namespace vantrel
