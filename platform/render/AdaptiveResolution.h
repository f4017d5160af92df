#pragma once
// How many backing-store pixels the screen gets per CSS pixel, adapted to
// the frames: when frames come late (the device cannot fill the screen at
// this size in time) the scale steps down, and after a long enough run of
// frames on time it steps back up, never outside [lowest, highest]. Each
// step up that makes frames late again doubles the run needed before the
// next try, so a device at its limit settles instead of swinging.
//
// The browser build drives it (app/BrowserLoop.cpp); the rule itself knows
// nothing of browsers, so it is tested on its own.

#include <cstdint>

namespace platform {

class AdaptiveResolution {
 public:
  /// A frame is late when it comes more than this many frame periods after
  /// the previous one.
  static constexpr double LATE = 1.5;
  /// Frames looked at together; this many late among them step down.
  static constexpr int WINDOW = 30;
  static constexpr int LATE_IN_WINDOW = 6;
  /// Frames on time in a row before the first step up.
  static constexpr int ROOM = 120;
  static constexpr int MOST_ROOM = 16 * ROOM;
  static constexpr float DOWN = 0.8f;
  static constexpr float UP = 1.25f;  // one step up undoes one step down

  /// Starts at `highest` (clamped to at least `lowest`); frames are wanted
  /// every `periodSeconds` (1/60: a 60 Hz display).
  AdaptiveResolution(float lowest, float highest, double periodSeconds = 1.0 / 60.0);

  /// One frame came `intervalSeconds` after the previous; true when this
  /// changed Scale().
  bool OnFrame(double intervalSeconds);
  float Scale() const { return _scale; }
  /// A pause (a hidden tab, a long load) is no late frame: start counting afresh.
  void Restart();

 private:
  float _lowest, _highest, _scale;
  double _period;
  int _framesInWindow = 0, _lateInWindow = 0;
  int _onTime = 0;
  int _roomNeeded = ROOM;
  bool _raised = false;  // the last change was a step up
};

}  // namespace platform
