#pragma once
// The music service: plays one registered playlist at a time, one track
// after another, wrapping to the first after the last, for as long as the
// playlist stays active. A lazily created service object ("MusicController",
// persistent, not hidden); its load-time hook instantiates the template
// "DefaultMusic", whose autoStart playlist brings the music up before the
// first scene, its first track starting in the first frame.
//
// Once per frame: while the current track plays nothing happens; otherwise
// the next track starts (a track that is inactive or disabled when its turn
// comes is skipped, and the next frame tries the one after it).

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "vantrel/MusicPlaylist.h"
#include "vantrel/ServiceObject.h"

namespace vantrel {

class MusicController final : public ServiceObject<MusicController> {
 public:
  static constexpr const char* OBJECT_NAME = "MusicController";
  static constexpr int EXEC_ORDER = -1000;
  static constexpr bool HIDDEN = false;
  static constexpr const char* DUPLICATE_WARNING = "MusicController duplicated, self-destructing";
  static constexpr bool ANY_REGISTERED_IS_DUPLICATE = true;
  /// Resource path of the template instantiated at start-up (optional).
  static constexpr const char* DEFAULT_MUSIC = "DefaultMusic";

  /// Load-time hook: forgets the previous run's instance, then instantiates
  /// "DefaultMusic" (when there is one) and keeps it across scene loads.
  static void Init();
  /// Destroys the registered instance, if any; the next use then creates a
  /// new one.
  static void Deinit();

  /// Registers under the playlist's standard name, replacing any playlist of
  /// that name; starts it when `autoStart`.
  static void RegisterPlaylist(MusicPlaylist* playlist);
  /// Stops the playlist when it is playing and removes its name's entry.
  /// No-op once the service is gone.
  static void DeregisterPlaylist(MusicPlaylist* playlist);
  /// Starts the playlist registered under `name`; throws std::out_of_range
  /// when there is none.
  static void PlayPlaylist(const std::string& name);
  /// Starts a playlist (registered or not) from its first track, reshuffled.
  static void PlayPlaylist(MusicPlaylist* playlist);
  /// Stops the current track and clears the active playlist.
  static void Stop();
  /// The playlist being played, or nullptr.
  static MusicPlaylist* ActivePlaylist();
  /// The track started last and considered current, or nullptr.
  static platform::SoundPlayer* CurrentTrack();

  void RegisterPlaylist_(MusicPlaylist* playlist);
  void DeregisterPlaylist_(MusicPlaylist* playlist);
  void PlayPlaylist_(MusicPlaylist* playlist);
  void Stop_();
  /// Stops the current track, if any, and forgets it.
  void StopCur();

  static void Describe(platform::TypeBuilder<MusicController>& t);

 protected:
  void OnRegistered() override;
  void OnFrameUpdate() override;

 private:
  static MusicController* _i() { return LazyInstance(); }

  std::unordered_map<std::string, platform::Ref<MusicPlaylist>> _playlists;
  platform::Ref<MusicPlaylist> _activePlaylist;
  // The playlist's own list, or a shuffled copy made when it was started.
  std::shared_ptr<const MusicPlaylist::TrackList> _tracks;
  int _trackIndex = -1;
  platform::Ref<platform::SoundPlayer> _cur;
};

}  // namespace vantrel
