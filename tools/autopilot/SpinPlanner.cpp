#include "tools/autopilot/SpinPlanner.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/player/PlayerHandler.h"

namespace salto::autopilot {

float WrapDegrees(float degrees) {
  // The remainder of a division by 360 (fmod's, bit for bit) without fmod's call for the
  // angles a flight meets, under two turns either way: the angle itself within a turn,
  // one turn taken off within two (exact: the difference is representable). −360 goes to
  // fmod, whose zero keeps the sign of the angle.
  const float magnitude = std::abs(degrees);
  float wrapped;
  if (magnitude < 360.0f) {
    wrapped = degrees;
  } else if (magnitude < 720.0f && degrees != -360.0f) {
    wrapped = degrees > 0.0f ? degrees - 360.0f : degrees + 360.0f;
  } else {
    wrapped = std::fmod(degrees, 360.0f);
  }
  if (wrapped <= -180.0f) wrapped += 360.0f;
  if (wrapped > 180.0f) wrapped -= 360.0f;
  return wrapped;
}

namespace {

/// Her spin as the model follows it, one frame at a time.
struct Spin {
  float pitch;
  float factor;
  float lock;
  bool held;
  float heldFor;
  float holdShare;  ///< the hold's blend per frame (the same every frame: worked out once)

  explicit Spin(const SpinState& state)
      : pitch(state.pitch),
        factor(state.currentFactor),
        lock(state.lockLeft),
        held(state.holding),
        heldFor(state.heldFor),
        holdShare(game::PlayerHandler::HoldBlendShare(state.frameStep)) {}

  /// One frame with the pointer down (`wantHeld`) or up.
  void Frame(const SpinState& state, bool wantHeld) {
    const float dt = state.frameStep;
    // The frame's input changes the factor first (before the physics steps), ...
    const bool pressed = wantHeld && !held;
    const bool released = !wantHeld && held;
    held = wantHeld;
    heldFor = pressed ? 0.0f : heldFor + dt;
    if (lock > 0.0f) {
      lock -= dt;  // input is ignored during the lock (the hold's time still counts)
    } else if (pressed) {
      factor = state.restingFactor;
    } else if (held) {
      if (heldFor > state.tapDelay) factor += (state.heldFactor - factor) * holdShare;
    } else if (released) {
      factor = state.restingFactor;
    }
    // ... then the frame's physics steps turn her.
    pitch += 10.0f * factor * dt;
  }

  /// The pitch after `frames` more frames with the pointer up. Once the let-go has taken
  /// (and the lock is over) nothing changes the factor any more, so the rest of the
  /// flight turns her at one rate: one product instead of a frame-by-frame sum.
  float AfterLettingGo(const SpinState& state, int frames) const {
    Spin rest = *this;
    for (; frames > 0 && (rest.held || rest.lock > 0.0f); --frames) rest.Frame(state, false);
    return rest.pitch + 10.0f * rest.factor * state.frameStep * static_cast<float>(std::max(frames, 0));
  }
};

}  // namespace

float PredictPitch(const SpinState& state, int frames, int holdFrames, int startFrame) {
  Spin spin(state);
  // The frames up to the end of the hold follow the plan; the rest are let go.
  const int planned = std::clamp(startFrame + std::max(holdFrames, 0), 0, std::max(frames, 0));
  for (int frame = 0; frame < planned; ++frame) spin.Frame(state, frame >= startFrame);
  return WrapDegrees(spin.AfterLettingGo(state, frames - planned));
}

SpinPlan BestPlan(const SpinState& state, int frames, std::optional<TuckWindow> tuck) {
  frames = std::max(frames, 0);
  if (tuck && (tuck->last < tuck->first || tuck->last < 0)) tuck.reset();
  std::optional<SpinPlan> best;
  auto consider = [&](int start, int hold, float pitch) {
    if (!best || std::abs(pitch) + 0.5f < std::abs(best->arrivalPitch)) best = SpinPlan{start, hold, pitch};
  };
  if (!tuck) {
    // Every plan holds from now: each longer hold goes on from the one before.
    Spin spin(state);
    consider(0, 0, WrapDegrees(spin.AfterLettingGo(state, frames)));
    for (int hold = 1; hold <= frames; ++hold) {
      spin.Frame(state, true);
      consider(0, hold, WrapDegrees(spin.AfterLettingGo(state, frames - hold)));
    }
    return *best;
  }
  const int first = std::max(tuck->first, 0);
  const int shortest = tuck->last + 2 - first;  // one frame early: the tuck needs a frame to take
  for (int hold = shortest; hold <= std::max(frames, shortest); ++hold) {
    // As late as it can start and still cover the window.
    const int start = std::max(0, std::min(first - 1, tuck->last + 1 - hold));
    consider(start, hold, PredictPitch(state, frames, hold, start));
  }
  return *best;
}

}  // namespace salto::autopilot
