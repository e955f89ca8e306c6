#pragma once
// The clocks of the running engine. Gameplay uses scaled time; the level timer and
// the frame-rate widget use unscaled time.

#include <cstdint>

namespace salto {

/// Everything the frame loop keeps about time. Owned by the Engine.
struct TimeState {
  double gameTime = 0.0;         ///< scaled seconds since the engine started
  double unscaledTime = 0.0;     ///< real seconds since the engine started
  float deltaTime = 0.0f;        ///< scaled step of the current frame
  float unscaledDeltaTime = 0.0f;
  float fixedDeltaTime = 0.02f;  ///< physics step, seconds of scaled time
  float timeScale = 1.0f;        ///< 0 pauses scaled time
  float maximumDeltaTime = 1.0f / 3.0f;  ///< frame steps are clamped to this
  int maxPhysicsStepsPerFrame = 10;      ///< a stall never spirals into catch-up steps
  int targetFrameRate = 60;      ///< paces the windowed loop; -1 for as fast as possible
  std::int64_t frameCount = 0;   ///< frames begun so far; the current frame's number
  bool inPhysicsStep = false;
  double physicsAccumulator = 0.0;
};

/// Read and set the clocks of the current engine (Engine::Get()).
class Time {
 public:
  /// Scaled step of this frame; inside a physics step, the physics step.
  static float DeltaTime();
  static float UnscaledDeltaTime();
  /// Scaled seconds since start, read at the start of the frame.
  static double GameTime();
  static double UnscaledTime();
  static float FixedDeltaTime();
  /// Sets the physics step (seconds, > 0).
  static void SetFixedDeltaTime(float seconds);
  static float TimeScale();
  /// Sets the scale of game time (≥ 0; 0 pauses it).
  static void SetTimeScale(float scale);
  static int TargetFrameRate();
  static void SetTargetFrameRate(int framesPerSecond);
  static std::int64_t FrameCount();
  static bool InPhysicsStep();
  /// How far the frame's time has gone past the last physics step, as a fraction of a
  /// step (0…1): the accumulator's remainder over the step. Stepped objects are drawn
  /// this far between their last two steps.
  static float StepFraction();
};

}  // namespace salto
