#pragma once
// A part of the engine that hooks into the frame (input, physics, drawing, audio).
// The engine owns its subsystems and calls them in the order they were added.

namespace salto {

class Scene;

class Subsystem {
 public:
  virtual ~Subsystem() = default;
  /// Step 1 of the frame: read input.
  virtual void OnFrameBegin() {}
  /// Inside step 3, at the start of each physics step, before the components' per-step
  /// calls (the physics world notes where its bodies start, for DrawnPoses).
  virtual void OnPhysicsStepBegin() {}
  /// Inside step 3, once per physics step, after the components' per-step calls:
  /// simulate and deliver contacts. `step` is the physics time step in seconds.
  virtual void OnPhysicsStep(float step) { (void)step; }
  /// Step 9: draw the frame.
  virtual void OnDraw() {}
  /// After the end-of-frame routines.
  virtual void OnFrameEnd() {}
  /// A scene is about to lose all its objects (before their OnDeactivate calls).
  virtual void OnSceneUnloading(Scene& scene) { (void)scene; }
};

}  // namespace salto
