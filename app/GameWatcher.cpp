/*
 * Runs one watch at a time, with `_replayer` as its state: set while a recording plays, null
 * otherwise. BeforeFrame passes a request to Start, which makes its checks before it touches the
 * seed, the screen or the scene, so a refused game leaves only a message. AfterFrame calls Stop at
 * the recorded length or on a key press, and Stop puts the screen size back and loads the menu.
 * The frame loop calls the two around each frame, in that order.
 */
#include "GameWatcher.h"

#include "game/gameplay/GameSession.h"
#include "game/gameplay/GameStart.h"
#include "game/gameplay/ScoresBoard.h"
#include "game/screens/GameWatch.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/render/Screen.h"

namespace zarnock {

namespace {
constexpr const char* MENU_SCENE = "Menu";
// Board recordings are single games; a larger file is no recording of ours.
constexpr size_t MAX_WATCHED_BYTES = 64u << 20;
}  // namespace

GameWatcher::GameWatcher(std::string contentVersion) : _contentVersion(std::move(contentVersion)) {
  GameWatch::SetAvailable(true);
}

GameWatcher::~GameWatcher() {
  _replayer.reset();
  GameStart::SetWatching(false);
  GameWatch::SetAvailable(false);
}

void GameWatcher::Start(const std::string& id) {
  if (!ScoresBoard::ValidRecordingId(id)) {
    GameWatch::Tell("THIS GAME HAS NO RECORDING");
    return;
  }
  const std::string path = ScoresBoard::RecordingPath(id);
  // The game's recording may still be on its way to the disk.
  platform::SaveQueue::Wait();
  std::string text, why;
  if (!platform::Files::Exists(path)) {
    GameWatch::Tell("THE RECORDING OF THIS GAME IS MISSING");
    return;
  }
  Recording game;
  if (!platform::Files::ReadText(path, text, &why, MAX_WATCHED_BYTES) || !ParseRecording(text, path, game, why)) {
    platform::Log::Warning("cannot watch \"" + path + "\": " + why);
    GameWatch::Tell("THE RECORDING OF THIS GAME IS DAMAGED");
    return;
  }
  // With the version given, CheckGame need not compute it from `contentDir`, which stays empty
  // here.
  ReplayOptions options;
  options.contentVersion = _contentVersion;
  if (GameVerdict check = CheckGame(game, options); !check.Verified()) {
    platform::Log::Warning("cannot watch \"" + path + "\": " + check.reason);
    GameWatch::Tell(check.outcome == ReplayOutcome::Malformed ? "THE RECORDING OF THIS GAME IS DAMAGED"
                                                              : "THIS GAME WAS PLAYED BY ANOTHER VERSION");
    return;
  }
  // Moved into the member before the replayer is made: GameReplayer keeps a reference, and the
  // local ends with this call.
  _game = std::move(game);
  _lastSummary = nullptr;
  _lastAgreed = false;
  GameStart::FixNextSeed(_game.seed);
  GameStart::SetWatching(true);
  // The scene is built for the recorded screen, as the game was; the
  // screen's own size comes back with the board.
  _widthBefore = platform::Screen::Width();
  _heightBefore = platform::Screen::Height();
  platform::Screen::SetSize(_game.width, _game.height);
  // Made before the load, since it plays the next game to begin after its construction.
  _replayer = std::make_unique<GameReplayer>(_game);
  platform::SceneLoader::Load(GameStart::SCENE);
}

// Without a session at the end, the last summary stays null and `_lastAgreed` false, as after an
// early stop.
void GameWatcher::Stop(bool atTheEnd) {
  if (atTheEnd)
    if (GameSession* session = GameSession::Current()) {
      _lastSummary = GameResult::Of(*session).ToJson();
      _lastAgreed = SameSummary(_lastSummary, _game.summary);
      if (!_lastAgreed) {
        platform::Log::Warning("the watched game ended with " + _lastSummary.dump() + ", its recording with " +
                               _game.summary.dump());
        GameWatch::Tell("THE GAME PLAYED OUT OTHERWISE THAN RECORDED");
      }
    }
  _replayer.reset();
  platform::Screen::SetSize(_widthBefore, _heightBefore);
  GameStart::SetWatching(false);
  GameWatch::BackToBoard();
  platform::Time::SetTimeScale(1);
  platform::SceneLoader::Load(MENU_SCENE);
}

double GameWatcher::BeforeFrame(double realDt) {
  if (!_replayer)
    if (auto id = GameWatch::TakeRequest()) Start(*id);
  // Asked again because Start may have refused the request.
  if (!_replayer) return realDt;
  // GameFrame still tells the frame that ran last: after frame 41 this takes the time of frame 42,
  // and before the game begins (0) that of frame 1.
  return _game.DtOfFrame(_replayer->GameFrame() + 1);
}

void GameWatcher::AfterFrame() {
  if (!_replayer) return;
  // A request made while watching waits for the board.
  (void)GameWatch::TakeRequest();
  // The end is tested first, so a key pressed during the last frame still gets the summaries
  // compared.
  if (_replayer->GameFrame() >= _game.frames) Stop(true);
  else if (_replayer->StopAsked()) Stop(false);
}

}  // namespace zarnock
