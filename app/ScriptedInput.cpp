/*
 * Turns the text of an input script into timed events and feeds them to the engine's input as
 * their times come. ParseInputScript checks line by line, stops at the first bad one and otherwise
 * leaves the list sorted by time. ScriptedInput takes such a list over and walks it once with a
 * cursor that stops at the first event still ahead, so an unsorted list would hold back events
 * already due.
 */
#include "ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Json.h"
#include "platform/core/Time.h"

namespace zarnock {

using platform::Json;

namespace {

// Pointer positions are screen pixels; anything beyond this is no screen.
constexpr double MAX_COORDINATE = 1e6;

// Leaves `out` untouched on failure; the bounds themselves pass.
bool ReadCoordinate(const Json& j, const char* name, float& out) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_number()) return false;
  double v = it->get<double>();
  if (!(v >= -MAX_COORDINATE && v <= MAX_COORDINATE)) return false;
  out = static_cast<float>(v);
  return true;
}

}  // namespace

// Events are appended as their lines pass, so after a failure `out` still holds those of the
// earlier lines, unsorted.
bool ParseInputScript(const std::string& text, const std::string& file, std::vector<ScriptedEvent>& out, std::string& error) {
  int n = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    ++n;
    auto fail = [&](const std::string& what) {
      error = file + ":" + std::to_string(n) + ": " + what;
      return false;
    };
    // Blank lines are skipped only after being counted, so error messages keep the file's own line
    // numbers.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    Json j = Json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("expected one JSON object");
    ScriptedEvent e;
    auto t = j.find("t");
    if (t == j.end() || !t->is_number() || !(t->get<double>() >= 0) || !std::isfinite(t->get<double>()))
      return fail("\"t\" must be a number of seconds >= 0");
    e.t = t->get<double>();
    if (auto key = j.find("key"); key != j.end()) {
      if (!key->is_string()) return fail("\"key\" must be a key name");
      e.isKey = true;
      e.key = platform::Input::KeyFromName(key->get_ref<const std::string&>());
      if (e.key == platform::Key::None) return fail("unknown key \"" + key->get<std::string>() + "\"");
      auto down = j.find("down");
      if (down == j.end() || !down->is_boolean()) return fail("\"down\" must be true or false");
      e.down = down->get<bool>();
    } else if (auto pointer = j.find("pointer"); pointer != j.end()) {
      // The unsigned test catches values too big for int64_t: 18446744073709551615 would read as
      // -1 and pass for the mouse.
      if (!pointer->is_number_integer() || pointer->get<int64_t>() < -1 || pointer->get<int64_t>() > 9 ||
          (pointer->is_number_unsigned() && pointer->get<uint64_t>() > 9))
        return fail("\"pointer\" must be -1 (mouse) or a touch id 0..9");
      e.pointer = static_cast<int>(pointer->get<int64_t>());
      if (!ReadCoordinate(j, "x", e.x) || !ReadCoordinate(j, "y", e.y))
        return fail("\"x\" and \"y\" must be numbers of pixels");
      auto phase = j.find("phase");
      // get_ptr gives null for a value that is not a string, so a null name means a move only when
      // "phase" is absent.
      const std::string* name = phase == j.end() ? nullptr : phase->get_ptr<const std::string*>();
      if (phase != j.end() && !name) return fail("\"phase\" must be \"down\", \"move\" or \"up\"");
      if (!name || *name == "move") e.phase = platform::PointerPhase::Move;
      else if (*name == "down") e.phase = platform::PointerPhase::Down;
      else if (*name == "up") e.phase = platform::PointerPhase::Up;
      else return fail("\"phase\" must be \"down\", \"move\" or \"up\"");
    } else if (auto typed = j.find("text"); typed != j.end()) {
      if (!typed->is_string() || typed->get_ref<const std::string&>().empty())
        return fail("\"text\" must be the text typed (a non-empty string)");
      e.isText = true;
      e.text = typed->get<std::string>();
    } else {
      return fail("expected \"key\", \"pointer\" or \"text\"");
    }
    out.push_back(e);
  }
  // Stable, so events with equal t keep their file order, such as a press and its release.
  std::stable_sort(out.begin(), out.end(), [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.t < b.t; });
  return true;
}

ScriptedInput::ScriptedInput(std::vector<ScriptedEvent> events, int screenHeight)
    : _events(std::move(events)), _height(screenHeight) {}

void ScriptedInput::PollInput() {
  // The margin lets an event fire on its frame when summed frame times fall just short, as ten
  // times 0.1 adds up to 0.9999999999999999.
  double now = platform::Time::RealTimeDouble() + 1e-9;
  while (_next < _events.size() && _events[_next].t <= now) {
    const ScriptedEvent& e = _events[_next++];
    if (e.isKey) {
      platform::Input::InjectKey(e.key, e.down);
      continue;
    }
    if (e.isText) {
      platform::Input::InjectText(e.text);
      continue;
    }
    // Flips y from the script's top-left origin to a bottom-left one: with height 720, y 100
    // becomes 620.
    platform::Vec2 pos{e.x, static_cast<float>(_height) - e.y};
    if (e.pointer < 0) {
      // The move goes first so that a press or release lands at the new place.
      platform::Input::InjectMouseMove(pos);
      if (e.phase != platform::PointerPhase::Move) platform::Input::InjectMouseButton(0, e.phase == platform::PointerPhase::Down);
    } else {
      platform::Input::InjectTouch(e.pointer, e.phase, pos);
    }
  }
}

}  // namespace zarnock
