#include "tools/autopilot/SpinPlanner.h"

#include <algorithm>
#include <cmath>

namespace salto::autopilot {

float WrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped <= -180.0f) wrapped += 360.0f;
  if (wrapped > 180.0f) wrapped -= 360.0f;
  return wrapped;
}

float PredictPitch(const SpinState& state, int frames, int holdFrames) {
  float pitch = state.pitch;
  float factor = state.currentFactor;
  float lock = state.lockLeft;
  bool held = state.holding;
  float heldFor = state.heldFor;
  const float dt = state.frameStep;
  for (int frame = 0; frame < frames; ++frame) {
    // Physics steps of this frame turn her first ...
    pitch += 10.0f * factor * dt;
    // ... then the frame's input changes the factor for the next.
    const bool wantHeld = frame < holdFrames;
    const bool pressed = wantHeld && !held;
    const bool released = !wantHeld && held;
    held = wantHeld;
    heldFor = pressed ? 0.0f : heldFor + dt;
    if (lock > 0.0f) {
      lock -= dt;
      continue;  // input is ignored during the lock (the hold's time still counts)
    }
    if (pressed) {
      factor = state.restingFactor;
    } else if (held) {
      if (heldFor > state.tapDelay) factor += (state.heldFactor - factor) * std::min(1.0f, dt * 50.0f);
    } else if (released) {
      factor = state.restingFactor;
    }
  }
  return WrapDegrees(pitch);
}

SpinPlan BestPlan(const SpinState& state, int frames) {
  frames = std::max(frames, 0);
  SpinPlan best{0, PredictPitch(state, frames, 0)};
  for (int hold = 1; hold <= frames; ++hold) {
    const float pitch = PredictPitch(state, frames, hold);
    if (std::abs(pitch) + 0.5f < std::abs(best.arrivalPitch)) best = {hold, pitch};
  }
  return best;
}

}  // namespace salto::autopilot
