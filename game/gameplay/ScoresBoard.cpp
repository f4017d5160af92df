/*
 * Keeps a ranked list of finished games as JSON text in the key-value store. Report loads the
 * board, makes the recording id unique on it, inserts the game and saves only when the game has
 * won a place. Load parses through FromJson, which rebuilds the list with Insert, so the order and
 * the size limit hold whatever order the text has. A board that had to be replaced or pruned is
 * written back at once. The last placement stays in memory for LastPlaced.
 */
#include "game/gameplay/ScoresBoard.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "game/gameplay/GameStart.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "vantrel/KVS.h"

namespace zarnock {

using platform::Json;

namespace {

constexpr int MAX_VALUE = 1'000'000'000;
constexpr double MAX_SECONDS = 1e9;
constexpr size_t MAX_DATE = 32;

bool ReadInt(const Json& game, const char* key, int lo, int& out) {
  auto it = game.find(key);
  if (it == game.end() || !it->is_number_integer()) return false;
  // Checked before the conversion to int64_t, where a larger unsigned value would wrap: 2^64 - 1
  // would read as -1.
  if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(MAX_VALUE)) return false;
  const int64_t v = it->get<int64_t>();
  if (v < lo || v > MAX_VALUE) return false;
  out = static_cast<int>(v);
  return true;
}

bool ReadGame(const Json& game, BoardEntry& e) {
  if (!game.is_object()) return false;
  if (!ReadInt(game, "score", 0, e.score) || !ReadInt(game, "multiplier", 1, e.highestMultiplier) ||
      !ReadInt(game, "clump", 0, e.largestClump))
    return false;
  auto seconds = game.find("seconds");
  if (seconds == game.end() || !seconds->is_number()) return false;
  e.timeSurvived = seconds->get<double>();
  if (!std::isfinite(e.timeSurvived) || e.timeSurvived < 0 || e.timeSurvived > MAX_SECONDS) return false;
  auto date = game.find("date");
  // Only the type and length of the date are checked, not its form.
  if (date == game.end() || !date->is_string() || date->get<std::string>().size() > MAX_DATE) return false;
  e.date = date->get<std::string>();
  // A recording id that is none of ours is no file of ours either: the game
  // stays, without its recording.
  auto recording = game.find("recording");
  if (recording != game.end() && recording->is_string() && ScoresBoard::ValidRecordingId(recording->get<std::string>()))
    e.recording = recording->get<std::string>();
  return true;
}

ScoresBoard::Placed g_placed;

void Warn(const std::string& what) { platform::Log::Warning("scores board: " + what); }

// Puts the board in the store and saves the store off the frame; a failed
// write is logged when its result arrives.
void Store(const std::vector<BoardEntry>& board) {
  // The text is set before the save starts, so the save includes it. Callers do not wait for the
  // result.
  vantrel::KVS::SetString(ScoresBoard::KVS_KEY, ScoresBoard::ToJson(board));
  vantrel::KVS::SaveInBackground([](bool saved, const std::string& why) {
    if (!saved) Warn("cannot save the board: " + why);
  });
}

}  // namespace

int ScoresBoard::Insert(std::vector<BoardEntry>& board, const BoardEntry& game) {
  // The list is in descending order, so this finds the first entry with a lower score: a 70 put
  // into 90, 70, 70, 50 lands at index 3, place 4.
  auto at = std::upper_bound(board.begin(), board.end(), game.score,
                             [](int score, const BoardEntry& e) { return score > e.score; });
  // Taken before the insert, which may invalidate the iterator.
  const auto place = at - board.begin();
  if (place >= SIZE) return 0;
  board.insert(at, game);
  if (board.size() > static_cast<size_t>(SIZE)) board.resize(SIZE);
  return static_cast<int>(place) + 1;
}

std::string ScoresBoard::ToJson(const std::vector<BoardEntry>& board) {
  nlohmann::ordered_json games = nlohmann::ordered_json::array();
  for (const BoardEntry& e : board) {
    nlohmann::ordered_json g;
    g["score"] = e.score;
    g["multiplier"] = e.highestMultiplier;
    g["clump"] = e.largestClump;
    g["seconds"] = std::round(e.timeSurvived * 1000.0) / 1000.0;
    g["date"] = e.date;
    // ReadGame accepts a missing key as no recording, so "" is not written.
    if (!e.recording.empty()) g["recording"] = e.recording;
    games.push_back(std::move(g));
  }
  nlohmann::ordered_json j;
  j["kind"] = KIND;
  j["version"] = VERSION;
  j["games"] = std::move(games);
  return j.dump();
}

std::string ScoresBoard::KeptAsideKey(int64_t version) { return std::string(KVS_KEY) + ".v" + std::to_string(version); }

bool ScoresBoard::FromJson(const std::string& text, std::vector<BoardEntry>& out, std::string& why, std::string& dropped,
                           int64_t* newer) {
  // Cleared first, so a failure hands back an empty board; Load relies on this when it stores
  // `board` after one.
  out.clear();
  dropped.clear();
  if (newer) *newer = 0;
  // With exceptions turned off, a syntax error gives a discarded value instead of throwing.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    why = "not readable as JSON";
    return false;
  }
  auto kind = j.find("kind");
  if (kind == j.end() || *kind != KIND) {
    why = "not a board of this game";
    return false;
  }
  auto version = j.find("version");
  if (version == j.end() || !version->is_number_integer() || version->get<int64_t>() < 1) {
    why = "no version";
    return false;
  }
  // Tested before the games list, so a newer board is recognised even if its list has a form this
  // version cannot read.
  if (version->get<int64_t>() > VERSION) {
    if (newer) *newer = version->get<int64_t>();
    why = "made by a newer version of the game (board version " + std::to_string(version->get<int64_t>()) + ")";
    return false;
  }
  auto games = j.find("games");
  if (games == j.end() || !games->is_array()) {
    why = "no list of games";
    return false;
  }
  for (size_t i = 0; i < games->size(); ++i) {
    BoardEntry e;
    // Inserting one by one sorts the list again. Readable games past the tenth place fall off
    // without being named in `dropped`, which holds positions counted from 1, such as "2, 5".
    if (ReadGame((*games)[i], e)) Insert(out, e);
    else dropped += (dropped.empty() ? "" : ", ") + std::to_string(i + 1);
  }
  return true;
}

std::vector<BoardEntry> ScoresBoard::Load() {
  std::vector<BoardEntry> board;
  if (!vantrel::KVS::Configured() || !vantrel::KVS::HasKey(KVS_KEY)) return board;
  std::string why, dropped;
  int64_t newer = 0;
  const std::string text = vantrel::KVS::GetString(KVS_KEY);
  if (!FromJson(text, board, why, dropped, &newer)) {
    if (newer > 0) {
      // Not ours to replace: a downgrade must not cost the player the board.
      vantrel::KVS::SetString(KeptAsideKey(newer), text);
      Warn("the stored board is " + why + "; kept aside as \"" + KeptAsideKey(newer) + "\", starting a new one");
    } else {
      Warn("the stored board is " + why + "; starting a new one");
    }
    // The board is empty here. This overwrites the old text, so a newer version's board must be
    // copied aside before it.
    Store(board);
  } else if (!dropped.empty()) {
    Warn("left out the unreadable game(s) " + dropped);
    // Saving the pruned board keeps the next Load from warning about the same games again.
    Store(board);
  }
  return board;
}

int ScoresBoard::Report(const BoardEntry& reported) {
  if (!vantrel::KVS::Configured()) {
    Warn("no key-value store is configured, so games are not kept");
    return 0;
  }
  std::vector<BoardEntry> board = Load();
  BoardEntry game = reported;
  if (!game.recording.empty()) {
    auto taken = [&](const std::string& id) {
      return std::any_of(board.begin(), board.end(), [&](const BoardEntry& e) { return e.recording == id; });
    };
    const std::string base = game.recording;
    // The plain id and "-2" to "-11" make eleven candidates against at most ten entries, so one is
    // free. With a 16-digit id, "-11" also reaches the 19 characters that ValidRecordingId allows.
    for (int n = 2; taken(game.recording) && n <= SIZE + 1; ++n) game.recording = base + "-" + std::to_string(n);
  }
  const int place = Insert(board, game);
  // A game without a place leaves both the store and the last placement untouched.
  if (place == 0) return 0;
  Store(board);
  // The id may have gained a suffix the caller did not pass in, so LastPlaced is where to read the
  // final one.
  g_placed = {GameStart::Count(), game.recording};
  return place;
}

std::string ScoresBoard::RecordingIdFor(uint64_t seed) {
  // Room for 16 digits and the terminating null; the format pads with zeros, so seed 255 gives
  // "00000000000000ff".
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(seed));
  return text;
}

bool ScoresBoard::ValidRecordingId(std::string_view id) {
  // The valid lengths are 16, 18 and 19: the digits alone, or with "-" and one or two more. A
  // length of 17 is refused further down.
  if (id.size() < 16 || id.size() > 19) return false;
  for (size_t i = 0; i < 16; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(id[i])) || std::isupper(static_cast<unsigned char>(id[i]))) return false;
  if (id.size() == 16) return true;
  if (id[16] != '-' || id.size() < 18) return false;
  for (size_t i = 17; i < id.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(id[i]))) return false;
  return true;
}

std::string ScoresBoard::RecordingPath(const std::string& id) {
  // The id goes into the path unchanged and unchecked, so it should be one that ValidRecordingId
  // accepts.
  return platform::Files::DataPath(std::string(RECORDINGS_FOLDER) + "/" + id + ".jsonl");
}

const ScoresBoard::Placed& ScoresBoard::LastPlaced() { return g_placed; }

std::string ScoresBoard::Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[16] = "";
  // If the local time cannot be had, the text stays "". The date takes 10 characters and a null,
  // which fit in the 16.
  if (localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace zarnock
