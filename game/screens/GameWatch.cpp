/*
 * Holds a small mailbox between the board and the frame loop: one side leaves a request, message
 * or flag, and the other takes it, which also empties the slot. Each slot holds one value, so a
 * newer one replaces one not yet taken.
 */
#include "game/screens/GameWatch.h"

#include <utility>

#include "platform/core/LoadHooks.h"

namespace zarnock {

namespace {
struct State {
  std::optional<std::string> request;
  std::string message;
  bool backToBoard = false;
  bool available = false;
};
State _state;
}  // namespace

// Whether a frame loop plays recordings is the program's, not the engine's:
// it stays.
void GameWatch::Reset() {
  const bool available = _state.available;
  _state = State{};
  _state.available = available;
}
void GameWatch::BackToBoard() { _state.backToBoard = true; }

void GameWatch::Request(const std::string& recording) {
  // Checked before availability, so a game without a recording gets its own message even where
  // nothing can be watched.
  if (recording.empty()) {
    Tell("THIS GAME HAS NO RECORDING");
    return;
  }
  if (!_state.available) {
    Tell("GAMES CANNOT BE WATCHED HERE");
    return;
  }
  _state.request = recording;
}

// Emptying the slot while reading it keeps one request from being played twice.
std::optional<std::string> GameWatch::TakeRequest() { return std::exchange(_state.request, std::nullopt); }

void GameWatch::SetAvailable(bool available) { _state.available = available; }
bool GameWatch::Available() { return _state.available; }

void GameWatch::Tell(std::string message) { _state.message = std::move(message); }
std::string GameWatch::TakeMessage() { return std::exchange(_state.message, {}); }

bool GameWatch::TakeBackToBoard() { return std::exchange(_state.backToBoard, false); }

ZK_LOAD_HOOK(-18000, &GameWatch::Reset);

}  // namespace zarnock
