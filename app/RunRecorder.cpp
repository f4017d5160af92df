#include "RunRecorder.h"

#include <cstdio>
#include <utility>

#include "game/gameplay/GameSession.h"
#include "platform/core/Engine.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/RunReport.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/Time.h"
#include "platform/render/Screen.h"

namespace zarnock {

using platform::InputEvent;

namespace {

// Events the engine would ignore, or that the file cannot name, are left out.
bool Recordable(const InputEvent& e) {
  switch (e.type) {
    case InputEvent::Type::Key: return *platform::Input::KeyName(e.key) != '\0';
    case InputEvent::Type::Button: return e.index >= 0 && e.index <= 7;
    case InputEvent::Type::Touch: return e.index >= 0 && e.index <= 9;
    default: return true;
  }
}

bool SameMove(const InputEvent& a, const InputEvent& b) {
  if (a.type != b.type) return false;
  if (a.type == InputEvent::Type::Move) return true;
  return a.type == InputEvent::Type::Touch && a.index == b.index && a.phase == platform::PointerPhase::Move &&
         b.phase == platform::PointerPhase::Move;
}

}  // namespace

RunRecorder::RunRecorder(Recording header) : _recording(std::move(header)) { platform::Input::SetStepHook(this); }

RunRecorder::~RunRecorder() { platform::Input::SetStepHook(nullptr); }

void RunRecorder::OnInputStep(std::vector<InputEvent>& events) {
  platform::Engine* engine = platform::Engine::Current();
  if (!engine) return;
  const uint64_t frame = platform::Time::FrameCount();
  Recording& r = _recording;
  const double dt = engine->GetClock().unscaledDeltaTime;
  if (r.dts.empty() || r.dts.back().dt != dt) r.dts.push_back({frame, dt});
  const int w = platform::Screen::Width(), h = platform::Screen::Height();
  const int lastW = r.sizes.empty() ? r.width : r.sizes.back().width;
  const int lastH = r.sizes.empty() ? r.height : r.sizes.back().height;
  if (w != lastW || h != lastH) r.sizes.push_back({frame, w, h});
  const double t = platform::Time::UnscaledTimeDouble();
  for (const InputEvent& e : events) {
    if (!Recordable(e)) continue;
    // Moves in a row within one frame end where the last one does (the
    // pointer's delta adds up to the same), so only that one is kept.
    if (!r.events.empty() && r.events.back().frame == frame && SameMove(r.events.back().input, e))
      r.events.back().input = e;
    else
      r.events.push_back({frame, t, e});
  }
  r.frames = frame;

  // A game is the life of one session: gone (or replaced by the next
  // game's) means its scene was left.
  GameSession* game = GameSession::Current();
  if (_inGame && (!_game || game != _game.Get())) {
    _inGame = false;
    _gameEnded = true;
  }
  if (game && !_inGame) {
    _game = game;
    _inGame = true;
    _shipDestroyedAt = -1;
    _gameOverTold = false;
    r.lastGame = frame;
  }
  if (_inGame && !_gameOverTold && game && game->ShipDestroyed()) {
    if (_shipDestroyedAt < 0) {
      _shipDestroyedAt = t;
    } else if (t - _shipDestroyedAt >= GAME_OVER_SAVE_DELAY) {
      _gameEnded = true;
      _gameOverTold = true;
    }
  }
}

const Recording& RunRecorder::SoFar() {
  Recording& r = _recording;
  r.frames = platform::Time::FrameCount();
  platform::Engine* engine = platform::Engine::Current();
  // Also during the quitting event, which comes before anything is torn down.
  r.summary = engine ? platform::RunReport::Build() : nlohmann::ordered_json();
  return r;
}

namespace {
void WarnNotWritten(const std::string& path) { platform::Log::Warning("cannot write the recording \"" + path + "\""); }
}  // namespace

bool RunRecorder::Save(const std::string& path) {
  const Recording& r = SoFar();
  platform::SaveQueue::Wait();  // never under a save of the same file still on its way
  if (platform::Files::WriteAtomic(path, FormatRecording(r))) return true;
  WarnNotWritten(path);
  return false;
}

void RunRecorder::SaveInBackground(const std::string& path) {
  platform::SaveQueue::Submit(
      [path, r = SoFar()] {
        platform::SaveQueue::Outcome out;
        out.ok = platform::Files::WriteAtomic(path, FormatRecording(r), &out.why);
        return out;
      },
      [path](const platform::SaveQueue::Outcome& out) {
        if (!out.ok) WarnNotWritten(path);
      });
}

}  // namespace zarnock
