#pragma once
// Engine facilities (physics, input backend, UI, animation, audio, rendering)
// plug into the frame loop through this interface. The engine calls them in
// the order they were added.

namespace platform {

class Engine;

class Facility {
 public:
  virtual ~Facility() = default;
  /// Inside each physics step, after the physics-step hooks: step the world
  /// and deliver the callbacks gathered during it.
  virtual void PhysicsStep(float /*dt*/) {}
  /// Frame loop step 4: read the backend's input events.
  virtual void PollInput() {}
  /// Frame loop step 4, after injected input has been applied: the UI kit
  /// routes pointer notifications here.
  virtual void AfterInput() {}
  /// Frame loop step 7, with the scaled frame time.
  virtual void Animate(float /*dt*/) {}
  /// After the after-update hooks, with the unscaled frame time (audio).
  virtual void AfterUpdate(float /*unscaledDt*/) {}
  /// Frame loop step 10. Only called when the engine renders this frame.
  virtual void Render() {}
  /// Called once when the engine shuts down, after every object is gone.
  virtual void Shutdown() {}
};

}  // namespace platform
