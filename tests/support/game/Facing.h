#pragma once
// Rotations with a chosen facing, for the posture thresholds. The facing d of the game is
// the z of the body's forward axis, q·(0, 0, 1). Turned about one world axis, that z is
// 1 − 2·s for a float s, so some thresholds (−0.8, −0.91, 0.4) fall between two facings a
// rotation can have; such a threshold is tested with the facings right above and below it.

#include <optional>

#include "engine/math/Math.h"

namespace salto::test {

/// The world axis a posture turns about: Pitch about x (the bar's swing: forward y is
/// −sin of the angle), Yaw about y (the forward axis stays level).
enum class TurnAxis { Pitch, Yaw };

/// A unit rotation about `axis` whose forward z equals `d` exactly, if floats allow it.
/// For Pitch, `noseUp` picks forward y > 0; for Yaw it picks the side (x > 0).
std::optional<Quat> FacingExactly(float d, TurnAxis axis, bool noseUp = true);
/// The rotation about `axis` whose forward z is the closest to `d` from above (> d) or
/// from below (< d).
Quat FacingAbove(float d, TurnAxis axis, bool noseUp = true);
Quat FacingBelow(float d, TurnAxis axis, bool noseUp = true);
/// A rotation about world x whose up axis has y exactly 0 (the body lying level).
Quat UpLevel();

}  // namespace salto::test
