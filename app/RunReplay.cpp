/*
 * Plays a recorded run back through the input step hook. Two cursors move only forward, one over
 * the size changes and one over the events, so steps must come in rising frame order. The
 * recording is held by reference and must outlive this object.
 */
#include "RunReplay.h"

#include "platform/core/Time.h"
#include "platform/render/Screen.h"

namespace zarnock {

RunReplay::RunReplay(const Recording& recording)
    : _recording(recording), _width(recording.width), _height(recording.height) {
  platform::Input::SetStepHook(this);
}

RunReplay::~RunReplay() { platform::Input::SetStepHook(nullptr); }

void RunReplay::OnInputStep(std::vector<platform::InputEvent>& events) {
  const uint64_t frame = platform::Time::FrameCount();
  const Recording& r = _recording;
  events.clear();
  // A size holds until the next change, so of several due entries the last one wins.
  while (_nextSize < r.sizes.size() && r.sizes[_nextSize].frame <= frame) {
    _width = r.sizes[_nextSize].width;
    _height = r.sizes[_nextSize].height;
    ++_nextSize;
  }
  // Also undoes a resize of the replaying window: the game sees the
  // recorded screen.
  platform::Screen::SetSize(_width, _height);
  while (_nextEvent < r.events.size() && r.events[_nextEvent].frame < frame) ++_nextEvent;
  for (; _nextEvent < r.events.size() && r.events[_nextEvent].frame == frame; ++_nextEvent)
    events.push_back(r.events[_nextEvent].input);
}

}  // namespace zarnock
