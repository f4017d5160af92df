/*
 * Drives music from the frame update. The static calls pass to the service instance, where
 * starting a playlist only stops the old track, stores the new playlist and its track list and
 * rewinds the index. The next frame update sees no current track and plays the first one, so sound
 * and playlist choice meet only through those shared fields.
 */
#include "vantrel/MusicController.h"

#include <stdexcept>

#include "platform/core/LoadHooks.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "vantrel/Extensions.h"

namespace vantrel {

ZK_COMPONENT(MusicController, "MusicController");
ZK_LOAD_HOOK(-500, &MusicController::Init);

void MusicController::Describe(platform::TypeBuilder<MusicController>&) {}

void MusicController::Init() {
  // Must come before the instantiation, because playlists enabled by it register with the service
  // and a later reset would forget that instance.
  ResetService();
  auto tmpl = platform::Resources::Load<platform::Template>(DEFAULT_MUSIC);
  if (!tmpl) return;
  platform::Object* music = platform::Object::CreateFrom(*tmpl);
  music->SetPersistent(true);
}

void MusicController::Deinit() {
  if (!_iBacking) return;
  DestroyInstance();
  _haveInstantiated = false;
}

void MusicController::OnRegistered() { _playlists.clear(); }

// ---- Static API ----------------------------------------------------------------

void MusicController::RegisterPlaylist(MusicPlaylist* playlist) {
  if (MusicController* i = _i()) i->RegisterPlaylist_(playlist);
}

void MusicController::DeregisterPlaylist(MusicPlaylist* playlist) {
  // Reads the existing instance without creating one, so a playlist disabled after the service has
  // gone does not bring it back.
  if (MusicController* i = _iBacking.Get()) i->DeregisterPlaylist_(playlist);
}

void MusicController::PlayPlaylist(const std::string& name) {
  MusicController* i = _i();
  if (!i) return;
  auto it = i->_playlists.find(name);
  if (it == i->_playlists.end()) throw std::out_of_range("No music playlist is registered as \"" + name + "\"");
  i->PlayPlaylist_(it->second.Get());
}

void MusicController::PlayPlaylist(MusicPlaylist* playlist) {
  if (MusicController* i = _i()) i->PlayPlaylist_(playlist);
}

void MusicController::Stop() {
  if (MusicController* i = _i()) i->Stop_();
}

MusicPlaylist* MusicController::ActivePlaylist() {
  MusicController* i = _iBacking.Get();
  return i ? i->_activePlaylist.Get() : nullptr;
}

platform::SoundPlayer* MusicController::CurrentTrack() {
  MusicController* i = _iBacking.Get();
  return i ? i->_cur.Get() : nullptr;
}

// ---- Playlists ------------------------------------------------------------------

void MusicController::RegisterPlaylist_(MusicPlaylist* playlist) {
  _playlists[Extensions::StandardName(*playlist->GetObject())] = playlist;
  // Starting replaces whatever is playing, so of several autoStart playlists the last to register
  // wins.
  if (playlist->autoStart) PlayPlaylist_(playlist);
}

void MusicController::DeregisterPlaylist_(MusicPlaylist* playlist) {
  if (_activePlaylist == playlist) {
    StopCur();
    _activePlaylist = nullptr;
  }
  _playlists.erase(Extensions::StandardName(*playlist->GetObject()));
}

void MusicController::PlayPlaylist_(MusicPlaylist* playlist) {
  // Stopping comes before the null check, so a null playlist just stops the music, and the active
  // playlist starts over.
  Stop_();
  if (!playlist) return;
  _activePlaylist = playlist;
  _trackIndex = -1;
  _tracks = playlist->shuffle ? std::make_shared<const MusicPlaylist::TrackList>(Extensions::Shuffle_(*playlist->Tracks()))
                              : playlist->Tracks();
}

void MusicController::Stop_() {
  StopCur();
  _activePlaylist = nullptr;
}

void MusicController::StopCur() {
  if (platform::SoundPlayer* cur = _cur.Get()) {
    cur->Stop();
    _cur = nullptr;
  }
}

void MusicController::OnFrameUpdate() {
  if (_activePlaylist && _tracks && !_tracks->empty()) {
    if (platform::SoundPlayer* cur = _cur.Get(); cur && cur->IsPlaying()) return;
    // With three tracks the index runs from -1 to 0, 1, 2, then (2 + 1) % 3 = 0; a single track
    // repeats.
    _trackIndex = (_trackIndex + 1) % static_cast<int>(_tracks->size());
    platform::SoundPlayer* next = (*_tracks)[static_cast<size_t>(_trackIndex)].Get();
    if (next && next->IsActive()) {
      _cur = next;
      next->Play();
    } else {
      // With no current track the next frame advances again, so a list of unplayable tracks costs
      // one try per frame instead of looping here.
      _cur = nullptr;
    }
    return;
  }
  if (_cur) StopCur();
}

}  // namespace vantrel
