#pragma once
// The local best-scores board: the ten best games, kept in the key-value
// store under "zarnock_scores" as one JSON text,
//
//   {"kind":"zarnock-scores","version":1,"games":[
//     {"score":120,"multiplier":14,"clump":9,"seconds":48.2,"date":"2026-12-25","recording":"0123456789abcdef"}, ...]}
//
// best first. "recording" names the game's recording in the data folder,
// "games/<recording>.jsonl" (kept while the game is on the board; older
// boards have none).
// A board that cannot be read, or one that is not this game's
// (another kind), is reported with a warning and replaced by an empty one; a
// game that cannot be read is dropped the same way. A board of a newer
// version of the game is kept aside as it is, under "zarnock_scores.v<N>",
// for that version to find again, and this version starts a board of its own.
// Without a configured store the board is empty and nothing is kept.

#include <cstdint>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarnock {

struct BoardEntry {
  int score = 0;
  int highestMultiplier = 1;
  int largestClump = 0;     // bodies stuck to the ship at once
  double timeSurvived = 0;  // game seconds
  std::string date;         // local date the game ended, "YYYY-MM-DD"
  std::string recording;    // the id of its recording, "" for none

  friend bool operator==(const BoardEntry&, const BoardEntry&) = default;
};

class ScoresBoard {
 public:
  static constexpr int SIZE = 10;
  static constexpr const char* KVS_KEY = "zarnock_scores";
  static constexpr const char* KIND = "zarnock-scores";
  static constexpr int VERSION = 1;

  /// The stored board, best first (at most SIZE games).
  static std::vector<BoardEntry> Load();
  /// Adds a finished game and saves the board (atomically, through the
  /// store, off the frame). Returns the game's place on the board (1 =
  /// best), or 0 when it did not make the ten. A failed save is logged when
  /// its result arrives.
  static int Report(const BoardEntry& game);

  /// Puts a game on `board` (best first, at most SIZE): after every game of
  /// the same or a higher score, so an equal score never pushes an earlier
  /// one down. Returns its place, or 0 when it fell off the end.
  static int Insert(std::vector<BoardEntry>& board, const BoardEntry& game);
  /// The stored text of a board.
  static std::string ToJson(const std::vector<BoardEntry>& board);
  /// Reads a stored board. False, with the reason, when the text is no board
  /// of this game; games that cannot be read are left out and named in
  /// `dropped`.
  /// `newer`, when given, is set to the board's version when it is a
  /// newer one's (0 otherwise).
  static bool FromJson(const std::string& text, std::vector<BoardEntry>& out, std::string& why, std::string& dropped,
                       int64_t* newer = nullptr);
  /// The store key a newer version's board is kept aside under.
  static std::string KeptAsideKey(int64_t version);
  /// Today's local date, "YYYY-MM-DD".
  static std::string Today();

  /// Recordings of board games live in this folder of the data folder.
  static constexpr const char* RECORDINGS_FOLDER = "games";
  /// The id a game of this seed asks for (16 hex digits); Report makes it
  /// unique on the board with "-2", "-3", ...
  static std::string RecordingIdFor(uint64_t seed);
  /// Ids are what RecordingIdFor and Report make, and nothing else (they
  /// name files).
  static bool ValidRecordingId(std::string_view id);
  /// The path of a board game's recording in the data folder.
  static std::string RecordingPath(const std::string& id);
  /// The game last put on the board by Report: its game (GameStart::Count()
  /// then) and its recording id; game 0 when none.
  struct Placed {
    uint64_t game = 0;
    std::string recording;
  };
  static const Placed& LastPlaced();
};

}  // namespace zarnock
