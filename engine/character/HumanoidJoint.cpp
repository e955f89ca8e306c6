/*
 * Answers what a humanoid joint is called and which joint it hangs from, out of one compile-time
 * table whose row number is the joint's enum value. Lookups are therefore plain indexing without a
 * search, and a check at the end stops the build when rows and enum disagree. The joint list given
 * to callers is derived from the same table.
 */
#include "engine/character/HumanoidJoint.h"

#include <array>

namespace salto {
namespace {

struct JointFacts {
  HumanoidJoint joint;
  std::string_view name;
  std::optional<HumanoidJoint> parent;
};

using J = HumanoidJoint;

constexpr std::array<JointFacts, 19> kJoints{{
    {J::Hips, "Hips", std::nullopt},
    {J::Spine, "Spine", J::Hips},
    {J::Chest, "Chest", J::Spine},
    {J::Neck, "Neck", J::Chest},
    {J::Head, "Head", J::Neck},
    {J::LeftUpperArm, "LeftUpperArm", J::Chest},
    {J::LeftLowerArm, "LeftLowerArm", J::LeftUpperArm},
    {J::LeftHand, "LeftHand", J::LeftLowerArm},
    {J::RightUpperArm, "RightUpperArm", J::Chest},
    {J::RightLowerArm, "RightLowerArm", J::RightUpperArm},
    {J::RightHand, "RightHand", J::RightLowerArm},
    {J::LeftUpperLeg, "LeftUpperLeg", J::Hips},
    {J::LeftLowerLeg, "LeftLowerLeg", J::LeftUpperLeg},
    {J::LeftFoot, "LeftFoot", J::LeftLowerLeg},
    {J::LeftToes, "LeftToes", J::LeftFoot},
    {J::RightUpperLeg, "RightUpperLeg", J::Hips},
    {J::RightLowerLeg, "RightLowerLeg", J::RightUpperLeg},
    {J::RightFoot, "RightFoot", J::RightLowerLeg},
    {J::RightToes, "RightToes", J::RightFoot},
}};

// Built at compile time with static storage, so the span that callers receive stays valid for the
// whole run.
constexpr std::array<HumanoidJoint, kJoints.size()> kOrder = [] {
  std::array<HumanoidJoint, kJoints.size()> order{};
  for (std::size_t i = 0; i < kJoints.size(); ++i) order[i] = kJoints[i].joint;
  return order;
}();

// Has no range check: the joint must be one of the declared enumerators.
const JointFacts& Facts(HumanoidJoint joint) { return kJoints[static_cast<std::size_t>(joint)]; }

}  // namespace

std::span<const HumanoidJoint> AllHumanoidJoints() { return kOrder; }
std::string_view HumanoidJointName(HumanoidJoint joint) { return Facts(joint).name; }
std::optional<HumanoidJoint> HumanoidJointParent(HumanoidJoint joint) { return Facts(joint).parent; }

// The table is indexed by the enum; keep them in the same order.
static_assert([] {
  // Row 1, for example, must hold Spine, whose enum value is 1.
  for (std::size_t i = 0; i < kJoints.size(); ++i) {
    if (static_cast<std::size_t>(kJoints[i].joint) != i) return false;
  }
  return true;
}());

}  // namespace salto
