#pragma once
// Watching a game of the board: the board asks for a game's recording to be
// played (Request), the frame loop that can play recordings takes the
// request between frames (TakeRequest) and plays it, and tells the board
// what went wrong (Tell) or that the watch is over (BackToBoard), so that
// the menu opens on the board again.

#include <optional>
#include <string>

namespace zarnock {

class GameWatch {
 public:
  /// Asks for the board game with this recording id ("" when it has none:
  /// told at once).
  static void Request(const std::string& recording);
  /// The id asked for since the last call, if any.
  static std::optional<std::string> TakeRequest();
  /// No frame loop of this run plays recordings: requests are told so.
  static void SetAvailable(bool available);
  static bool Available();

  /// A message for the board ("" none); the board shows it and takes it.
  static void Tell(std::string message);
  static std::string TakeMessage();
  /// The watch is over: the menu opens on the board.
  static void BackToBoard();
  static bool TakeBackToBoard();

  /// Load-time reset (of all but Available).
  static void Reset();
};

}  // namespace zarnock
