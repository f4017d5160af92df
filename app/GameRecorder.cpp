/*
 * Builds a Recording of the game in play from two calls a frame. OnInputStep, run by the input
 * step hook, opens and closes games and stores frame times, screen sizes and events; AfterFrame
 * then takes the result, because once the scene is gone the session can no longer be asked. Frame
 * times and sizes are stored only where they change. Ending a game adds its text to the run if the
 * run is kept, and queues its file if the board took it.
 */
#include "GameRecorder.h"

#include <algorithm>
#include <filesystem>

#include "game/gameplay/GameSession.h"
#include "game/gameplay/ScoresBoard.h"
#include "platform/core/Engine.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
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

// True for two mouse moves, or for two moves of the same finger. A touch going down or up never
// matches, so no press or release is merged away.
bool SameMove(const InputEvent& a, const InputEvent& b) {
  if (a.type != b.type) return false;
  if (a.type == InputEvent::Type::Move) return true;
  return a.type == InputEvent::Type::Touch && a.index == b.index && a.phase == platform::PointerPhase::Move &&
         b.phase == platform::PointerPhase::Move;
}

// The preferences as the game finds them: the store's values in use (not
// the file, which may be damaged and recovered from), within the header's
// limit.
nlohmann::ordered_json ReadPrefs() {
  if (!platform::Engine::Current()) return nlohmann::ordered_json::object();
  const platform::Json& values = platform::Prefs::Values();
  nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
  for (const auto& [key, value] : values.items()) prefs[key] = nlohmann::ordered_json::parse(value.dump());
  return Recording::PrefsWithin(prefs);
}

}  // namespace

GameRecorder::GameRecorder(std::string content, bool touch, bool keepRun)
    : _content(std::move(content)), _touch(touch), _keepRun(keepRun) {
  platform::Input::SetStepHook(this);
}

GameRecorder::~GameRecorder() { platform::Input::SetStepHook(nullptr); }

void GameRecorder::Begin(uint64_t frame) {
  _game = Recording{};
  _game.simulation = SIMULATION_VERSION;
  _game.content = _content;
  _game.seed = GameStart::Seed();
  _game.width = platform::Screen::Width();
  _game.height = platform::Screen::Height();
  _game.touch = _touch;
  _game.prefs = ReadPrefs();
  // Keeps what is already held down as the game starts, since the events that pressed it came
  // before this recording.
  _game.held = platform::Input::Held();
  _haveGame = _open = true;
  _startFrame = frame;
  _gameCount = GameStart::Count();
  _startTime = platform::Time::RealTimeDouble();
  _session = GameSession::Current();
  _result = _session ? GameResult::Of(*_session) : GameResult{};
  _shipDestroyedAt = -1;
  _gameOverTold = false;
}

// Uses the last result taken, since the session may be gone by now. Must run before Begin changes
// _gameCount, because KeepForBoard compares that count with the board's last placement.
void GameRecorder::End() {
  _open = false;
  _game.summary = _result.ToJson();
  if (_keepRun) _finished += FormatRecording(_game);
  _session = nullptr;
  _gameEnded = true;
  KeepForBoard();
}

void GameRecorder::KeepForBoard() {
  const ScoresBoard::Placed& placed = ScoresBoard::LastPlaced();
  // Only a placement made by this very game counts; the board's last one may belong to an earlier
  // game.
  if (placed.game != _gameCount || placed.recording.empty() || !platform::Engine::Current()) return;
  // The ids still on the board are read before the job is queued, and the job gets copies of them
  // and of the game, so play can go on changing _game.
  std::vector<std::string> kept;
  for (const BoardEntry& e : ScoresBoard::Load())
    if (!e.recording.empty()) kept.push_back(e.recording);
  const std::string folder = platform::Files::DataPath(ScoresBoard::RECORDINGS_FOLDER);
  platform::SaveQueue::Submit(
      // The text is made off the frame too: a long game's runs to megabytes.
      [folder, path = ScoresBoard::RecordingPath(placed.recording), game = Game(), kept] {
        platform::SaveQueue::Outcome out;
        out.ok = platform::Files::MakeDirs(folder) && platform::Files::WriteAtomic(path, FormatRecording(game), &out.why);
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
          const std::filesystem::path& p = entry.path();
          const std::string id = p.stem().string();
          if (p.extension() == ".jsonl" && ScoresBoard::ValidRecordingId(id) &&
              std::find(kept.begin(), kept.end(), id) == kept.end())
            platform::Files::Delete(p.string());
        }
        return out;
      },
      [path = ScoresBoard::RecordingPath(placed.recording)](const platform::SaveQueue::Outcome& out) {
        if (!out.ok) platform::Log::Warning("cannot keep the recording of a board game \"" + path + "\": " + out.why);
      });
}

void GameRecorder::OnInputStep(std::vector<InputEvent>& events) {
  platform::Engine* engine = platform::Engine::Current();
  if (!engine) return;
  const uint64_t frame = platform::Time::FrameCount();
  // A game ends when its scene is left or the next game begins.
  if (_open && (!_session || GameStart::Count() != _gameCount)) End();
  // Comes after the end test, so one step can close the old game and open the next. The start
  // frame must be this one: a game is recorded from its first frame or not at all.
  if (!_open && GameStart::Count() != _gameCount && GameStart::StartFrame() == frame && !GameStart::Watching())
    Begin(frame);
  if (!_open) return;

  Recording& r = _game;
  // Counts from 1: with _startFrame 240, frame 245 is the game's frame 6.
  const uint64_t f = frame - _startFrame + 1;
  const double dt = engine->GetClock().realFrameDelta;
  // One entry per change: 100 frames of 0.016 s and then one of 0.033 s give {1, 0.016} and {101,
  // 0.033}.
  if (r.dts.empty() || r.dts.back().dt != dt) r.dts.push_back({f, dt});
  const int w = platform::Screen::Width(), h = platform::Screen::Height();
  const int lastW = r.sizes.empty() ? r.width : r.sizes.back().width;
  const int lastH = r.sizes.empty() ? r.height : r.sizes.back().height;
  if (w != lastW || h != lastH) r.sizes.push_back({f, w, h});
  const double t = platform::Time::RealTimeDouble() - _startTime;
  for (const InputEvent& e : events) {
    if (!Recordable(e)) continue;
    // Moves in a row within one frame end where the last one does (the
    // pointer's delta adds up to the same), so only that one is kept.
    if (!r.events.empty() && r.events.back().frame == f && SameMove(r.events.back().input, e))
      r.events.back().input = e;
    else
      r.events.push_back({f, t, e});
  }
  r.frames = f;
}

void GameRecorder::AfterFrame() {
  if (!_open) return;
  GameSession* session = _session.Get();
  if (!session) return;
  _result = GameResult::Of(*session);
  if (_gameOverTold || !_result.shipDestroyed) return;
  const double t = platform::Time::RealTimeDouble();
  if (_shipDestroyedAt < 0) {
    // The wait starts here: a ship seen destroyed at 30.0 s brings the first save at the first
    // frame from 32.0 s on. _gameOverTold keeps that from happening twice in a game. The recording
    // stays open, and End submits the longer version later.
    _shipDestroyedAt = t;
  } else if (t - _shipDestroyedAt >= GAME_OVER_SAVE_DELAY) {
    _gameEnded = true;
    _gameOverTold = true;
    KeepForBoard();
  }
}

void GameRecorder::Close() {
  if (!_open) return;
  if (GameSession* session = _session.Get()) _result = GameResult::Of(*session);
  End();
}

const Recording& GameRecorder::Game() {
  // While the game is open its stored summary lags behind the result, so it is refreshed here.
  if (_open) _game.summary = _result.ToJson();
  return _game;
}

// An open game is appended to the returned text but not to _finished, so repeated calls do not
// double it.
std::string GameRecorder::RunText() {
  if (!_open) return _finished;
  return _finished + FormatRecording(Game());
}

}  // namespace zarnock
