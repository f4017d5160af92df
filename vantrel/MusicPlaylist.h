#pragma once
// A playlist of music tracks: the sound sources on its object and its active
// descendants, in hierarchy order. While enabled it is registered with the
// music service under its object's standard name (the name without one
// trailing "(Clone)"); an `autoStart` playlist starts as it registers.

#include <memory>
#include <vector>

#include "platform/audio/SoundPlayer.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace vantrel {

class MusicPlaylist : public platform::Component {
 public:
  using TrackList = std::vector<platform::Ref<platform::SoundPlayer>>;

  /// Start this playlist as soon as it registers.
  bool autoStart = false;
  /// Play a new shuffled copy of the tracks each time the playlist starts.
  bool shuffle = false;

  /// The tracks as listed at the last refresh. A refresh replaces the list
  /// instead of changing it, so a controller playing the old one keeps it.
  const std::shared_ptr<const TrackList>& Tracks() const { return _tracks; }

  static void Describe(platform::TypeBuilder<MusicPlaylist>& t);

 protected:
  void OnCreated() override { RefreshTracks(); }
  void OnEnabled() override;
  void OnDisabled() override;
  void OnChildrenChanged() override { RefreshTracks(); }

 private:
  void RefreshTracks();

  std::shared_ptr<const TrackList> _tracks = std::make_shared<const TrackList>();
  std::vector<platform::SoundPlayer*> _scratch;
};

}  // namespace vantrel
