#pragma once
// The local placement of one joint (relative to its parent joint), the unit that clips
// are sampled into and that cross-fades blend.

#include "engine/math/Math.h"

namespace salto {

/// One joint's local position (metres), rotation and scale.
struct JointPose {
  Vec3 position{0.0f};
  Quat rotation = math::Identity();
  Vec3 scale{1.0f};
};

/// Blends two joint poses by the fraction t (clamped to 0…1): position and scale
/// linearly, rotation spherically along the shorter arc. t = 0 gives a, t = 1 gives b.
inline JointPose Blend(const JointPose& a, const JointPose& b, float t) {
  return {math::Lerp(a.position, b.position, t), math::Slerp(a.rotation, b.rotation, t), math::Lerp(a.scale, b.scale, t)};
}

}  // namespace salto
