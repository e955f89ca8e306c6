#include "tools/autopilot/SpinPlanner.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/player/PlayerHandler.h"

namespace salto::autopilot {

float WrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped <= -180.0f) wrapped += 360.0f;
  if (wrapped > 180.0f) wrapped -= 360.0f;
  return wrapped;
}

float PredictPitch(const SpinState& state, int frames, int holdFrames, int startFrame) {
  float pitch = state.pitch;
  float factor = state.currentFactor;
  float lock = state.lockLeft;
  bool held = state.holding;
  float heldFor = state.heldFor;
  const float dt = state.frameStep;
  for (int frame = 0; frame < frames; ++frame) {
    // The frame's input changes the factor first (before the physics steps), ...
    const bool wantHeld = frame >= startFrame && frame < startFrame + holdFrames;
    const bool pressed = wantHeld && !held;
    const bool released = !wantHeld && held;
    held = wantHeld;
    heldFor = pressed ? 0.0f : heldFor + dt;
    if (lock > 0.0f) {
      lock -= dt;  // input is ignored during the lock (the hold's time still counts)
    } else if (pressed) {
      factor = state.restingFactor;
    } else if (held) {
      if (heldFor > state.tapDelay) factor += (state.heldFactor - factor) * game::PlayerHandler::HoldBlendShare(dt);
    } else if (released) {
      factor = state.restingFactor;
    }
    // ... then the frame's physics steps turn her.
    pitch += 10.0f * factor * dt;
  }
  return WrapDegrees(pitch);
}

SpinPlan BestPlan(const SpinState& state, int frames, std::optional<TuckWindow> tuck) {
  frames = std::max(frames, 0);
  if (tuck && (tuck->last < tuck->first || tuck->last < 0)) tuck.reset();
  std::optional<SpinPlan> best;
  auto consider = [&](int start, int hold) {
    const float pitch = PredictPitch(state, frames, hold, start);
    if (!best || std::abs(pitch) + 0.5f < std::abs(best->arrivalPitch)) best = SpinPlan{start, hold, pitch};
  };
  if (!tuck) {
    consider(0, 0);
    for (int hold = 1; hold <= frames; ++hold) consider(0, hold);
    return *best;
  }
  const int first = std::max(tuck->first, 0);
  const int shortest = tuck->last + 2 - first;  // one frame early: the tuck needs a frame to take
  for (int hold = shortest; hold <= std::max(frames, shortest); ++hold) {
    // As late as it can start and still cover the window.
    const int start = std::max(0, std::min(first - 1, tuck->last + 1 - hold));
    consider(start, hold);
  }
  return *best;
}

}  // namespace salto::autopilot
