#pragma once
// The joints of a humanoid skeleton, their names in files and scenes, and how they hang
// together. The girl's skeleton (assets/characters/girl_skeleton.json) has exactly these
// joints; the ragdoll, the skinned body and the clips refer to them by these names.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace salto {

/// Humanoid joints, parents before children. Her left is -x, her right +x (she faces +z).
enum class HumanoidJoint : std::uint8_t {
  Hips,
  Spine,
  Chest,
  Neck,
  Head,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  LeftToes,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
  RightToes,
};

/// Every humanoid joint, in declaration order (parents before children).
std::span<const HumanoidJoint> AllHumanoidJoints();
/// The scene object name of a joint ("LeftUpperArm").
std::string_view HumanoidJointName(HumanoidJoint joint);
/// The joint a joint hangs from; none for the hips, the root of the skeleton.
std::optional<HumanoidJoint> HumanoidJointParent(HumanoidJoint joint);

}  // namespace salto
