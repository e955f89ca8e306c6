#pragma once
// A model of the girl's air spin under the pointer, for the autopilot: given how she is
// turned now, how she spins, and how long until she arrives at the next element, which
// hold ("press now, keep holding for n frames, then let go") brings her in upright and
// facing forward.
//
// The model follows the air input rules frame by frame: in each frame the input changes
// the factor first (a press sets the resting factor; a hold longer than the tap delay
// blends toward the held factor by PlayerHandler::HoldBlendShare; a release sets the resting
// factor; nothing leaves it), then the physics steps spin her at 10 × the spin factor
// degrees per second. Inputs during the lock after a bar launch are ignored.

#include <optional>

namespace salto::autopilot {

/// What the planner needs to know, in degrees, seconds and spin factors.
struct SpinState {
  float pitch = 0.0f;             ///< nose-down rotation about her own x axis, degrees
  float currentFactor = 20.0f;    ///< the spin factor now (she turns 10 × this °/s)
  float restingFactor = 20.0f;    ///< what a press or a release sets
  float heldFactor = 45.0f;       ///< what a hold blends toward
  float tapDelay = 0.0f;          ///< seconds a hold must last before it speeds up
  float frameStep = 1.0f / 60.0f;
  float lockLeft = 0.0f;          ///< seconds of the bar-launch lock still to run
  bool holding = false;           ///< the pointer is down now
  float heldFor = 0.0f;           ///< seconds since the press that started the hold
};

/// One plan: hold for `holdFrames` frames from frame `startFrame` on (0 frames: do not
/// hold; a pointer that is down now is let go at once unless the hold starts now), and
/// the pitch it leads to on arrival.
struct SpinPlan {
  int startFrame = 0;
  int holdFrames = 0;
  float arrivalPitch = 0.0f;  ///< degrees in (−180, 180]

  /// True when the plan wants the pointer down in this frame.
  bool HoldsNow() const { return startFrame == 0 && holdFrames > 0; }
};

/// Frames in which she must be tucked (holding): from `first` to `last`, both included.
struct TuckWindow {
  int first = 0;
  int last = -1;
};

/// The pitch after `frames` frames of following a plan that holds from `startFrame` for
/// `holdFrames` frames.
float PredictPitch(const SpinState& state, int frames, int holdFrames, int startFrame = 0);

/// The plan that lands nearest to upright after `frames` frames; among equally good
/// plans, the one that holds least. With a tuck window (a ring to pass in obstacle mode)
/// only plans that hold through the whole window count, each placed as late as it can
/// start.
SpinPlan BestPlan(const SpinState& state, int frames, std::optional<TuckWindow> tuck = std::nullopt);

/// Wraps an angle to (−180, 180].
float WrapDegrees(float degrees);

}  // namespace salto::autopilot
