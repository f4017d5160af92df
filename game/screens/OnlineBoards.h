#pragma once
// The boards everyone shares, as the scores screen reads them: the game's
// side of the online scores, with no network in it. The application installs
// an implementation when online scores are on (its client asks the service
// in the background); without one the screen shows this device's board only.
// Requests never wait: an answer shows up in Board() on a later frame.

#include <cstdint>
#include <string>
#include <vector>

namespace zarnock {

struct OnlineEntry {
  int64_t rank = 0;
  std::string name;  // "" when the player chose none
  int64_t score = 0, highestMultiplier = 0, largestClump = 0;
  double timeSurvived = 0;
  std::string date;  // "2027-01-03T17:02:36Z"
  std::string gameId;
  bool mine = false;  // this device's player
};

class OnlineBoards {
 public:
  enum class Period { Day, Week, All };
  struct Board {
    enum class State { None, Loading, Ready, Failed } state = State::None;
    std::vector<OnlineEntry> entries;  // the top, then the player's own part of the board when not in it
  };

  virtual ~OnlineBoards() = default;
  /// Asks for a board again (the top and the entries around this player).
  virtual void Request(Period period) = 0;
  /// The board as last answered (Loading while a request is out).
  virtual Board Get(Period period) const = 0;

  /// Fetches a board game's recording into the data folder, to be watched
  /// as the local board's games are (under LocalRecordingId). One at a time.
  virtual void FetchRecording(const std::string& gameId) = 0;
  enum class Fetch { None, Loading, Ready, Failed };
  /// Where the fetch of `gameId` stands.
  virtual Fetch Fetched(const std::string& gameId) const = 0;
  /// The recording id (ScoresBoard's form) a fetched game is kept under.
  static std::string LocalRecordingId(const std::string& gameId) { return gameId.substr(0, 16) + "-99"; }

  /// The installed implementation, or nullptr (online scores off).
  static OnlineBoards* Installed();
  static void Install(OnlineBoards* boards);
};

}  // namespace zarnock
