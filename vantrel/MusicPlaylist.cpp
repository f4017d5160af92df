/*
 * Collects the sound players below an object and offers them to the music service while enabled.
 * The list is built on creation and rebuilt when children change.
 */
#include "vantrel/MusicPlaylist.h"

#include "platform/core/Object.h"
#include "vantrel/MusicController.h"

namespace vantrel {

ZK_COMPONENT(MusicPlaylist, "MusicPlaylist");

void MusicPlaylist::Describe(platform::TypeBuilder<MusicPlaylist>& t) {
  t.Field("autoStart", &MusicPlaylist::autoStart);
  t.Field("shuffle", &MusicPlaylist::shuffle);
}

void MusicPlaylist::OnEnabled() { MusicController::RegisterPlaylist(this); }

void MusicPlaylist::OnDisabled() { MusicController::DeregisterPlaylist(this); }

void MusicPlaylist::RefreshTracks() {
  _scratch.clear();
  GetObject()->FindAllInSubtree<platform::SoundPlayer>(_scratch);
  // Filled completely before it replaces the old list, so a new child is heard only after the
  // playlist is started again.
  auto tracks = std::make_shared<TrackList>();
  tracks->reserve(_scratch.size());
  for (platform::SoundPlayer* s : _scratch) tracks->emplace_back(s);
  _tracks = std::move(tracks);
}

}  // namespace vantrel
