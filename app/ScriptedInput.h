#pragma once
// Headless scripted input (--input FILE): one JSON object a line,
//   {"t":1.5,"key":"Up","down":true}
//   {"t":2.0,"pointer":0,"x":640,"y":360,"phase":"down"}
// t in simulated seconds; x, y in pixels, origin top-left. Pointer -1 is the
// mouse (its "down"/"up" phases press and release button 0).
//   {"t":3.0,"text":"Ada"}
// is text typed (reaching a text field that has the keyboard, as a
// window's typed text does).

#include <string>
#include <vector>

#include "platform/core/Facility.h"
#include "platform/core/Input.h"

namespace zarnock {

struct ScriptedEvent {
  double t = 0;
  bool isKey = false;
  platform::Key key = platform::Key::None;
  bool down = false;
  int pointer = 0;
  float x = 0, y = 0;
  platform::PointerPhase phase = platform::PointerPhase::Move;
  bool isText = false;
  std::string text;
};

/// Parses a script; on a bad line returns false with "FILE:LINE: what".
bool ParseInputScript(const std::string& text, const std::string& file, std::vector<ScriptedEvent>& out, std::string& error);

/// Injects each event at the first frame whose unscaled time reaches its t.
class ScriptedInput : public platform::Facility {
 public:
  ScriptedInput(std::vector<ScriptedEvent> events, int screenHeight);
  void PollInput() override;

 private:
  std::vector<ScriptedEvent> _events;
  size_t _next = 0;
  int _height;
};

}  // namespace zarnock
