/*
 * Turns recordings of games into text with one JSON object per line, and back again. Each game is
 * a header line, then lines of frame times, screen sizes and input events in frame order, then an
 * end line with the frame count and summary. ParseRecordings splits the text into lines and feeds
 * them to one Reader per game, which checks every value before the recording counts as read;
 * FormatRecording writes the same layout. Both directions carry the current screen height along,
 * because y counts from the top in the text and from the bottom in an InputEvent. A size line
 * therefore has to come before the events that use it.
 */
#include "Recording.h"

#include "CommandLine.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

namespace zarnock {

using platform::InputEvent;
using platform::PointerPhase;
// Ordered, so that the summary keeps its member order.
using Json = nlohmann::ordered_json;

namespace {

// As --size: a picture of a replay is no larger than one of a run.
constexpr int MIN_SIDE = static_cast<int>(zarnock::MIN_SIDE), MAX_SIDE = static_cast<int>(zarnock::MAX_SIDE);
constexpr uint64_t MAX_PIXELS = zarnock::MAX_PIXELS;
// Inclusive, like the limits around it. The error messages in ReadEvent and Frame spell out 0..9,
// 0..7 and 0 to 1 as plain text, so a changed limit needs its message changed too.
constexpr int MAX_TOUCH_ID = 9;
constexpr int MAX_MOUSE_BUTTON = 7;
constexpr double MAX_COORDINATE = 1e6;  // pixels
constexpr double MAX_WHEEL = 1e6;
constexpr double MAX_DT = 1.0;  // seconds; the engine clamps longer frames anyway
// Bounds the length of the content version, and how much of an unknown key name is echoed in an
// error.
constexpr size_t MAX_TEXT = 256;
constexpr size_t MAX_HELD = 64;  // every key, button and touch at once is fewer

const char* PhaseName(PointerPhase phase) {
  switch (phase) {
    case PointerPhase::Down: return "down";
    case PointerPhase::Up: return "up";
    case PointerPhase::Move: break;
  }
  return "move";
}

// A JSON number that fits a double exactly as written by FormatRecording.
std::string Number(double v) { return Json(v).dump(); }

// `out` is written before the range check, so it means something only when the result is true.
bool Finite(const Json& j, double lo, double hi, double& out) {
  if (!j.is_number()) return false;
  out = j.get<double>();
  return std::isfinite(out) && out >= lo && out <= hi;
}

// Takes whole numbers only: 3.0 is a float to the JSON library and is refused. `hi` must not be
// negative, as it is cast to unsigned below.
bool Integer(const Json& j, int64_t lo, int64_t hi, int64_t& out) {
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    // Compared while still unsigned: 2^63 cast to int64_t first would turn negative and could slip
    // under `hi`.
    if (u > static_cast<uint64_t>(hi)) return false;
    out = static_cast<int64_t>(u);
  } else if (j.is_number_integer()) {
    out = j.get<int64_t>();
  } else {
    return false;
  }
  return out >= lo && out <= hi;
}

bool Size(const Json& j, int& w, int& h) {
  int64_t a, b;
  // The sides are checked before the product, which is taken in 64 bits so that it cannot
  // overflow. `w` and `h` stay as they were on failure.
  if (!j.is_array() || j.size() != 2 || !Integer(j[0], MIN_SIDE, MAX_SIDE, a) || !Integer(j[1], MIN_SIDE, MAX_SIDE, b) ||
      static_cast<uint64_t>(a) * static_cast<uint64_t>(b) > MAX_PIXELS)
    return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

std::string SizeRule() {
  return "\"size\" must be [width, height] in pixels (" + std::to_string(MIN_SIDE) + " to " + std::to_string(MAX_SIDE) +
         " each, at most " + std::to_string(MAX_PIXELS) + " in all)";
}

// Reads the lines of one game: a header, frame lines, an end line. It keeps references to the file
// name, the recording and the error text, so all three must outlive it.
class Reader {
 public:
  Reader(const std::string& file, Recording& out, std::string& error) : _file(file), _out(out), _error(error) {}

  bool Line(std::string_view text, int number) {
    _line = number;
    Json j;
    std::string why;
    if (!platform::ParseDataJson(text, j, why) || !j.is_object()) return Fail("expected one JSON object");
    if (!_haveHeader) return Header(j);
    // Tested before Frame, since an end line has no "f" and would be refused there.
    if (j.contains("end")) return End(j);
    return Frame(j);
  }

  bool Finish() {
    if (!_haveHeader) return Fail("empty recording (no header line)");
    if (!_ended) return Fail("the recording is cut short (no end line)");
    return true;
  }
  bool Ended() const { return _ended; }

 private:
  // Returns false in every case, so that a check can report and leave in one statement. The place
  // is the line last given to Line.
  bool Fail(const std::string& what) {
    _error = _file + ":" + std::to_string(_line) + ": " + what;
    return false;
  }

  bool Header(const Json& j) {
    if (!j.contains("recording") || !j["recording"].is_string()) return Fail("not a zarnock game recording");
    if (j["recording"] == Recording::OLD_KIND)
      return Fail("a whole-run recording of an older zarnock (format 1); this one replays recordings of single games");
    if (j["recording"] != Recording::KIND) return Fail("not a zarnock game recording");
    int64_t version;
    if (!j.contains("version") || !Integer(j["version"], 1, INT32_MAX, version)) return Fail("\"version\" must be a positive integer");
    if (version != Recording::VERSION)
      return Fail("recording format " + std::to_string(version) + " (this zarnock reads format " + std::to_string(Recording::VERSION) + ")");
    int64_t simulation;
    if (!j.contains("simulation") || !Integer(j["simulation"], 1, INT32_MAX, simulation))
      return Fail("\"simulation\" must name the simulation version");
    _out.simulation = static_cast<int>(simulation);
    if (!j.contains("content") || !j["content"].is_string() || j["content"].get<std::string>().empty() ||
        j["content"].get<std::string>().size() > MAX_TEXT)
      return Fail("\"content\" must name the content version");
    _out.content = j["content"].get<std::string>();
    // Checked by hand because Integer stops at the int64_t range, while a seed may use all 64
    // bits: 18446744073709551615 is accepted, -1 and 1.5 are not.
    if (!j.contains("seed") || !j["seed"].is_number_integer() || (!j["seed"].is_number_unsigned() && j["seed"].get<int64_t>() < 0))
      return Fail("\"seed\" must be a non-negative integer");
    _out.seed = j["seed"].get<uint64_t>();
    if (!j.contains("size") || !Size(j["size"], _out.width, _out.height))
      return Fail(SizeRule());
    // Must be set before "held" is read, as ReadEvent turns y around with it.
    _height = _out.height;
    if (j.contains("touch")) {
      if (!j["touch"].is_boolean()) return Fail("\"touch\" must be true or false");
      _out.touch = j["touch"].get<bool>();
    }
    if (j.contains("prefs")) {
      if (!j["prefs"].is_object()) return Fail("\"prefs\" must be an object");
      // Measures the compact form written out again, not the bytes in the file, so spaces in the
      // line don't count. PrefsWithin trims to the same measure.
      if (j["prefs"].dump().size() > Recording::MAX_PREFS_BYTES)
        return Fail("\"prefs\" takes more than " + std::to_string(Recording::MAX_PREFS_BYTES) + " bytes");
      _out.prefs = j["prefs"];
    }
    if (j.contains("held")) {
      if (!j["held"].is_array() || j["held"].size() > MAX_HELD) return Fail("\"held\" must be a list of input events");
      for (const Json& e : j["held"]) {
        InputEvent in;
        if (!e.is_object() || !ReadEvent(e, in)) return false;
        if (in.type == InputEvent::Type::Wheel || in.type == InputEvent::Type::ReleaseAll ||
            (in.type == InputEvent::Type::Touch && in.phase != PointerPhase::Down) ||
            ((in.type == InputEvent::Type::Key || in.type == InputEvent::Type::Button) && !in.down))
          return Fail("\"held\" names only what is held: keys and buttons down, touches down, the mouse's place");
        _out.held.push_back(in);
      }
    }
    _haveHeader = true;
    return true;
  }

  bool End(const Json& j) {
    int64_t frames;
    // `_frame` is the last frame named, or 1 when no line named one. Frames after the last named
    // one are allowed: a game may run on without input.
    if (!Integer(j["end"], 1, INT64_MAX, frames) || static_cast<uint64_t>(frames) < _frame)
      return Fail("\"end\" must be the number of frames, at least the last frame named");
    if (static_cast<uint64_t>(frames) > Recording::MAX_FRAMES)
      return Fail("the game is " + std::to_string(frames) + " frames long (at most " +
                  std::to_string(Recording::MAX_FRAMES) + ")");
    // Stored before Seconds is called, which counts up to this frame. The limit on frames above
    // keeps that sum's `frames + 1` from overflowing.
    _out.frames = static_cast<uint64_t>(frames);
    // The list is in frame order, so looking at its first entry is enough. With a time for frame
    // 1, DtOfFrame finds an entry for every frame of the game.
    if (_out.dts.empty() || _out.dts.front().frame != 1) return Fail("no frame time for frame 1");
    if (const double seconds = _out.Seconds(); seconds > Recording::MAX_SECONDS)
      return Fail("the game lasts " + std::to_string(static_cast<int64_t>(seconds)) + " s of game time (at most " +
                  std::to_string(static_cast<int64_t>(Recording::MAX_SECONDS)) + ")");
    if (!j.contains("summary") || !j["summary"].is_object()) return Fail("\"summary\" must be the game's summary object");
    _out.summary = j["summary"];
    _ended = true;
    return true;
  }

  // Each line carries one thing: a frame time, else a size, else an input event. The first that
  // matches wins and other members are ignored.
  bool Frame(const Json& j) {
    int64_t f;
    if (!j.contains("f") || !Integer(j["f"], 1, static_cast<int64_t>(Recording::MAX_FRAMES), f))
      return Fail("\"f\" must be a frame number from 1");
    // Equal frames are fine, as several events may fall in one frame; only going back is refused.
    if (static_cast<uint64_t>(f) < _frame) return Fail("frames must come in order");
    _frame = static_cast<uint64_t>(f);
    if (j.contains("dt")) {
      double dt;
      if (!Finite(j["dt"], 0, MAX_DT, dt)) return Fail("\"dt\" must be seconds from 0 to 1");
      // Frames never go back, so a duplicate can only be the last entry. This keeps `dts` strictly
      // rising, which the search in DtOfFrame and the sums in Seconds rely on.
      if (!_out.dts.empty() && _out.dts.back().frame == _frame) return Fail("two frame times for one frame");
      _out.dts.push_back({_frame, dt});
      return true;
    }
    if (j.contains("size")) {
      Recording::SizeChange s{_frame};
      if (!Size(j["size"], s.width, s.height)) return Fail(SizeRule());
      _out.sizes.push_back(s);
      // Events on later lines, even of the same frame, are measured against the new height.
      _height = s.height;
      return true;
    }
    Recording::Event e{_frame};
    if (j.contains("t") && !Finite(j["t"], 0, 1e12, e.t)) return Fail("\"t\" must be seconds >= 0");
    if (!ReadEvent(j, e.input)) return false;
    _out.events.push_back(e);
    return true;
  }

  // One input event's members (all but "f" and "t").
  bool ReadEvent(const Json& j, InputEvent& in) {
    auto down = [&]() -> bool {
      if (!j.contains("down") || !j["down"].is_boolean()) return Fail("\"down\" must be true or false");
      in.down = j["down"].get<bool>();
      return true;
    };
    auto position = [&]() -> bool {
      double x, y;
      if (!j.contains("x") || !j.contains("y") || !Finite(j["x"], -MAX_COORDINATE, MAX_COORDINATE, x) ||
          !Finite(j["y"], -MAX_COORDINATE, MAX_COORDINATE, y))
        return Fail("\"x\" and \"y\" must be pixels");
      // Turns y from the top into y from the bottom: at height 720, y 100 becomes 620. WriteEvent
      // subtracts again and gets 100 back.
      in.pos = {static_cast<float>(x), static_cast<float>(static_cast<double>(_height) - y)};
      return true;
    };
    if (j.contains("key")) {
      in.type = InputEvent::Type::Key;
      if (!j["key"].is_string()) return Fail("\"key\" must be a key name");
      in.key = platform::Input::KeyFromName(j["key"].get<std::string>());
      if (in.key == platform::Key::None) return Fail("unknown key \"" + j["key"].get<std::string>().substr(0, MAX_TEXT) + "\"");
      return down();
    }
    if (j.contains("pointer")) {
      int64_t id;
      if (!Integer(j["pointer"], -1, MAX_TOUCH_ID, id)) return Fail("\"pointer\" must be -1 (mouse) or a touch id 0..9");
      if (!position()) return false;
      // The mouse has a place only, with no phase; its presses come as separate "button" events.
      if (id < 0) {
        in.type = InputEvent::Type::Move;
        return true;
      }
      in.type = InputEvent::Type::Touch;
      in.index = static_cast<int>(id);
      // A missing phase, or one that is no string, ends in the same error as an unknown word.
      std::string phase = j.contains("phase") && j["phase"].is_string() ? j["phase"].get<std::string>() : "";
      if (phase == "down") in.phase = PointerPhase::Down;
      else if (phase == "up") in.phase = PointerPhase::Up;
      else if (phase == "move") in.phase = PointerPhase::Move;
      else return Fail("\"phase\" must be down, move or up");
      return true;
    }
    if (j.contains("button")) {
      int64_t b;
      if (!Integer(j["button"], 0, MAX_MOUSE_BUTTON, b)) return Fail("\"button\" must be a mouse button 0..7");
      in.type = InputEvent::Type::Button;
      in.index = static_cast<int>(b);
      return down();
    }
    if (j.contains("wheel")) {
      double w;
      if (!Finite(j["wheel"], -MAX_WHEEL, MAX_WHEEL, w)) return Fail("\"wheel\" must be a number");
      in.type = InputEvent::Type::Wheel;
      in.wheel = static_cast<float>(w);
      return true;
    }
    if (j.contains("releaseAll")) {
      // Compares JSON values, so the number 1 is refused as well as false.
      if (j["releaseAll"] != true) return Fail("\"releaseAll\" must be true");
      in.type = InputEvent::Type::ReleaseAll;
      return true;
    }
    return Fail("expected \"dt\", \"size\", \"key\", \"pointer\", \"button\", \"wheel\" or \"releaseAll\"");
  }

  const std::string& _file;
  Recording& _out;
  std::string& _error;
  int _line = 0;
  bool _haveHeader = false;
  bool _ended = false;
  // Starts at 1, the first frame, so that frame 0 is never named.
  uint64_t _frame = 1;
  int _height = 0;
};

}  // namespace

// Finds the first change after `frame`; the one before it is in force. With changes at frames 1
// and 5, frame 4 gets the first time and frame 5 the second. A frame before the first change gets
// 0.
double Recording::DtOfFrame(uint64_t frame) const {
  auto it = std::upper_bound(dts.begin(), dts.end(), frame, [](uint64_t f, const DtChange& c) { return f < c.frame; });
  return it == dts.begin() ? 0 : std::prev(it)->dt;
}

// Adds up whole stretches of equal frame time instead of single frames. With 10 frames, 0.5 s from
// frame 1 and 0.25 s from frame 5, it is 4 * 0.5 + 6 * 0.25 = 3.5 s.
double Recording::Seconds() const {
  double seconds = 0;
  for (size_t i = 0; i < dts.size() && dts[i].frame <= frames; ++i) {
    // The end is exclusive: the next change, or one past the last frame. Changes beyond `frames`
    // add nothing.
    const uint64_t until = i + 1 < dts.size() ? std::min(dts[i + 1].frame, frames + 1) : frames + 1;
    seconds += static_cast<double>(until - dts[i].frame) * dts[i].dt;
  }
  return seconds;
}

nlohmann::ordered_json Recording::PrefsWithin(const nlohmann::ordered_json& prefs) {
  if (!prefs.is_object()) return Json::object();
  if (prefs.dump().size() <= MAX_PREFS_BYTES) return prefs;
  Json kept = Json::object();
  size_t bytes = 2;  // the braces
  for (const auto& [key, value] : prefs.items()) {
    // "key":value and a comma.
    const size_t member = Json(key).dump().size() + 1 + value.dump().size() + 1;
    // Skips only the member that does not fit, so smaller ones after it may still be kept. The
    // count includes a comma after the last member, so it is one byte too high at most: {"a":1}
    // counts as 8 and takes 7.
    if (bytes + member > MAX_PREFS_BYTES) continue;
    kept[key] = value;
    bytes += member;
  }
  return kept;
}

// On failure `out` may hold the games read so far and a half-filled one, so use it only when the
// result is true.
bool ParseRecordings(std::string_view text, const std::string& file, std::vector<Recording>& out, std::string& error) {
  out.clear();
  if (std::string at = platform::NulByteAt(text); !at.empty()) {
    error = file + ": a NUL byte at " + at;
    return false;
  }
  std::optional<Reader> reader;
  size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack its newline; `start` then passes the end of the text and the loop
    // stops.
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    ++number;
    start = end + 1;
    // Blank lines are skipped but still counted, so the line numbers in errors match the file.
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    // The line after an end line begins the next game.
    if (!reader || reader->Ended()) {
      // Growing the vector may move the recordings and leave the old Reader's reference dangling.
      // That Reader has ended and is replaced at once, before anything uses it.
      out.emplace_back();
      reader.emplace(file, out.back(), error);
    }
    if (!reader->Line(line, number)) return false;
  }
  if (!reader) {
    error = file + ":" + std::to_string(number) + ": empty recording (no header line)";
    return false;
  }
  // Only the last game can be unfinished here, since a new one begins only after an end line.
  return reader->Finish();
}

bool ParseRecording(std::string_view text, const std::string& file, Recording& out, std::string& error) {
  // Read into a list of its own, so `out` is untouched unless the text holds exactly one game.
  std::vector<Recording> games;
  if (!ParseRecordings(text, file, games, error)) return false;
  if (games.size() != 1) {
    error = file + ": holds " + std::to_string(games.size()) + " games, not one";
    return false;
  }
  out = std::move(games.front());
  return true;
}

namespace {

// The members of one input event (after "f" and "t"), each with its leading
// comma; y counts from the top of a screen `height` high.
void WriteEvent(std::string& out, const InputEvent& in, int height) {
  auto xy = [&] { out += ",\"x\":" + Number(in.pos.x) + ",\"y\":" + Number(static_cast<double>(height) - in.pos.y); };
  switch (in.type) {
    case InputEvent::Type::Key:
      out += ",\"key\":\"" + std::string(platform::Input::KeyName(in.key)) + "\",\"down\":" + (in.down ? "true" : "false");
      break;
    case InputEvent::Type::Move:
      out += ",\"pointer\":-1";
      xy();
      break;
    case InputEvent::Type::Touch:
      out += ",\"pointer\":" + std::to_string(in.index);
      xy();
      out += ",\"phase\":\"" + std::string(PhaseName(in.phase)) + "\"";
      break;
    case InputEvent::Type::Button:
      out += ",\"button\":" + std::to_string(in.index) + ",\"down\":" + (in.down ? "true" : "false");
      break;
    case InputEvent::Type::Wheel:
      out += ",\"wheel\":" + Number(in.wheel);
      break;
    case InputEvent::Type::ReleaseAll:
      out += ",\"releaseAll\":true";
      break;
  }
}

}  // namespace

// Writes the values as they are, without the Reader's checks. The three lists must already be in
// frame order, or the text will be refused when read.
std::string FormatRecording(const Recording& r) {
  std::string out;
  Json header = Json::object();
  header["recording"] = Recording::KIND;
  header["version"] = Recording::VERSION;
  header["simulation"] = r.simulation;
  header["content"] = r.content;
  header["seed"] = r.seed;
  header["size"] = {r.width, r.height};
  header["touch"] = r.touch;
  header["prefs"] = r.prefs;
  std::string text = header.dump();
  text.pop_back();  // the closing brace: "held" is written by hand, as the frames are
  out += text + ",\"held\":[";
  for (size_t i = 0; i < r.held.size(); ++i) {
    std::string e;
    // Held input uses the starting height, as Header does when reading it back.
    WriteEvent(e, r.held[i], r.height);
    // WriteEvent begins with a comma, which becomes the opening brace: ,"button":0,"down":true
    // turns into {"button":0,"down":true and the closing brace follows.
    e[0] = '{';
    out += (i ? "," : "") + e + "}";
  }
  out += "]}\n";

  // Frame times, screen sizes and events, merged in frame order; within a
  // frame the time and size come before the events they apply to.
  size_t d = 0, s = 0, e = 0;
  int height = r.height;
  const std::string f = "{\"f\":";
  while (d < r.dts.size() || s < r.sizes.size() || e < r.events.size()) {
    // Each round takes the lowest frame still waiting in any list and writes everything for it.
    // Times at frames 1 and 5 with an event at 3 come out as 1, 3, 5. At least one entry is used
    // up per round, so the loop ends.
    uint64_t next = UINT64_MAX;
    if (d < r.dts.size()) next = std::min(next, r.dts[d].frame);
    if (s < r.sizes.size()) next = std::min(next, r.sizes[s].frame);
    if (e < r.events.size()) next = std::min(next, r.events[e].frame);
    const std::string frame = f + std::to_string(next);
    for (; d < r.dts.size() && r.dts[d].frame == next; ++d) out += frame + ",\"dt\":" + Number(r.dts[d].dt) + "}\n";
    for (; s < r.sizes.size() && r.sizes[s].frame == next; ++s) {
      out += frame + ",\"size\":[" + std::to_string(r.sizes[s].width) + "," + std::to_string(r.sizes[s].height) + "]}\n";
      // Changed before this frame's events are written, just as the Reader changes its height on
      // the size line.
      height = r.sizes[s].height;
    }
    for (; e < r.events.size() && r.events[e].frame == next; ++e) {
      out += frame + ",\"t\":" + Number(r.events[e].t);
      WriteEvent(out, r.events[e].input, height);
      out += "}\n";
    }
  }

  Json end = Json::object();
  end["end"] = r.frames;
  // The Reader insists on an object here, so a summary of any other kind is written as an empty
  // one.
  end["summary"] = r.summary.is_object() ? r.summary : Json::object();
  out += end.dump();
  // With this newline, recordings can be put one after another and read by ParseRecordings.
  out += '\n';
  return out;
}

}  // namespace zarnock
