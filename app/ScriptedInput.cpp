#include "ScriptedInput.h"

#include <algorithm>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/Time.h"

namespace zarnock {

using platform::Json;

bool ParseInputScript(const std::string& text, const std::string& file, std::vector<ScriptedEvent>& out, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    auto fail = [&](const std::string& what) {
      error = file + ":" + std::to_string(n) + ": " + what;
      return false;
    };
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    Json j = Json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("expected one JSON object");
    ScriptedEvent e;
    if (!j.contains("t") || !j["t"].is_number() || j["t"].get<double>() < 0) return fail("\"t\" must be a number of seconds >= 0");
    e.t = j["t"].get<double>();
    if (j.contains("key")) {
      if (!j["key"].is_string()) return fail("\"key\" must be a key name");
      e.isKey = true;
      e.key = platform::Input::KeyFromName(j["key"].get<std::string>());
      if (e.key == platform::Key::None) return fail("unknown key \"" + j["key"].get<std::string>() + "\"");
      if (!j.contains("down") || !j["down"].is_boolean()) return fail("\"down\" must be true or false");
      e.down = j["down"].get<bool>();
    } else if (j.contains("pointer")) {
      if (!j["pointer"].is_number_integer() || j["pointer"].get<int>() < -1 || j["pointer"].get<int>() > 9)
        return fail("\"pointer\" must be -1 (mouse) or a touch id 0..9");
      e.pointer = j["pointer"].get<int>();
      if (!j.contains("x") || !j["x"].is_number() || !j.contains("y") || !j["y"].is_number())
        return fail("\"x\" and \"y\" must be numbers");
      e.x = j["x"].get<float>();
      e.y = j["y"].get<float>();
      std::string phase = j.value("phase", std::string("move"));
      if (phase == "down") e.phase = platform::PointerPhase::Down;
      else if (phase == "up") e.phase = platform::PointerPhase::Up;
      else if (phase == "move") e.phase = platform::PointerPhase::Move;
      else return fail("\"phase\" must be down, move or up");
    } else {
      return fail("expected \"key\" or \"pointer\"");
    }
    out.push_back(e);
  }
  std::stable_sort(out.begin(), out.end(), [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.t < b.t; });
  return true;
}

ScriptedInput::ScriptedInput(std::vector<ScriptedEvent> events, int screenHeight)
    : _events(std::move(events)), _height(screenHeight) {}

void ScriptedInput::PollInput() {
  double now = platform::Time::UnscaledTimeDouble() + 1e-9;
  while (_next < _events.size() && _events[_next].t <= now) {
    const ScriptedEvent& e = _events[_next++];
    if (e.isKey) {
      platform::Input::InjectKey(e.key, e.down);
      continue;
    }
    platform::Vec2 pos{e.x, static_cast<float>(_height) - e.y};
    if (e.pointer < 0) {
      platform::Input::InjectMouseMove(pos);
      if (e.phase != platform::PointerPhase::Move) platform::Input::InjectMouseButton(0, e.phase == platform::PointerPhase::Down);
    } else {
      platform::Input::InjectTouch(e.pointer, e.phase, pos);
    }
  }
}

}  // namespace zarnock
