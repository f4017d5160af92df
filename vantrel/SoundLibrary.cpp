/*
 * Keeps the SoundController's registrations in step with the sources found under this object, by
 * comparing each new listing with the one before it.
 */
#include "vantrel/SoundLibrary.h"

#include <algorithm>

#include "platform/audio/SoundPlayer.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "vantrel/SoundController.h"

namespace vantrel {

void SoundLibrary::Describe(platform::TypeBuilder<SoundLibrary>&) {}

void SoundLibrary::OnEnabled() {
  // Emptied so that UpdateSounds sees every source as new, since OnDisabled deregistered them but
  // kept the list.
  _sounds.clear();
  UpdateSounds();
}

void SoundLibrary::OnDisabled() {
  for (const auto& source : _sounds) SoundController::DeregisterSound(source.Get());
}

void SoundLibrary::OnChildrenChanged() {
  // While disabled the library holds no registrations, so it makes none.
  if (IsActive()) UpdateSounds();
}

void SoundLibrary::UpdateSounds() {
  _previous.swap(_sounds);
  _sounds.clear();
  _listed.clear();
  GetObject()->FindAllInSubtree<platform::SoundPlayer>(_listed);
  for (platform::SoundPlayer* source : _listed) {
    _sounds.emplace_back(source);
    // Matches are struck off _previous, so what remains has gone: from A, B to B, C, only C is
    // registered and only A deregistered.
    auto known = std::find_if(_previous.begin(), _previous.end(), [&](const auto& r) { return r.Get() == source; });
    if (known != _previous.end()) _previous.erase(known);
    else SoundController::RegisterSound(source);
  }
  for (const auto& gone : _previous) SoundController::DeregisterSound(gone.Get());
  _previous.clear();
}

ZK_COMPONENT(SoundLibrary, "SoundLibrary");

}  // namespace vantrel
