// Skeletons: which objects are joints and in what order, the bind pose, and the
// humanoid layout of the girl's skeleton file.

#include <gtest/gtest.h>

#include <iterator>

#include "engine/character/HumanoidJoint.h"
#include "engine/character/Skeleton.h"
#include "tests/support/Approx.h"
#include "tests/support/character/AnimationFixture.h"

namespace salto::test {
namespace {

class SkeletonTest : public AnimationFixture {};

TEST_F(SkeletonTest, JointsAreTheRootJointAndEverythingBelowItParentsFirst) {
  ASSERT_NE(LoadScene(R"({"objects": [{"name": "Rig", "components": [{"Skeleton": {"_rootJoint": "Body/Root"}}],
      "children": [{"name": "Mesh"}, {"name": "Body", "children": [{"name": "Root", "children": [
        {"name": "A", "children": [{"name": "A1"}, {"name": "A2", "active": false}]},
        {"name": "B", "children": [{"name": "B1"}]}]}]}]}]})"),
            nullptr);
  Skeleton* skeleton = Get<Skeleton>("/Rig");
  struct Expected {
    const char* name;
    int parent;
    const char* path;
  };
  const Expected expected[] = {{"Root", -1, "/Rig/Body/Root"}, {"A", 0, "/Rig/Body/Root/A"},
                               {"A1", 1, "/Rig/Body/Root/A/A1"}, {"A2", 1, "/Rig/Body/Root/A/A2"},
                               {"B", 0, "/Rig/Body/Root/B"},     {"B1", 4, "/Rig/Body/Root/B/B1"}};
  ASSERT_EQ(skeleton->JointCount(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(skeleton->JointName(i), expected[i].name);
    EXPECT_EQ(skeleton->ParentIndex(i), expected[i].parent);
    EXPECT_EQ(skeleton->FindJoint(expected[i].name), static_cast<int>(i));
    EXPECT_EQ(&skeleton->Joint(i), &Find(expected[i].path)->GetTransform());
  }
  EXPECT_EQ(skeleton->FindJoint("Mesh"), -1);  // beside the root joint, so not a joint
  EXPECT_EQ(skeleton->FindJoint(HumanoidJoint::Hips), -1);

  // Objects added later are not joints; the indices stay.
  Find("/Rig/Body/Root/A")->CreateChild("Prop");
  EXPECT_EQ(skeleton->JointCount(), std::size(expected));
  EXPECT_EQ(skeleton->FindJoint("Prop"), -1);
}

TEST_F(SkeletonTest, TheBindPoseIsCapturedOnCreationAndCanBeRestoredOrRetaken) {
  ASSERT_NE(LoadScene(R"({"objects": [{"name": "Rig", "position": [5, 0, 2], "rotation": [0, 90, 0],
      "components": [{"Skeleton": {"_rootJoint": "Root"}}],
      "children": [{"name": "Root", "position": [0, 1, 0], "children": [
        {"name": "Arm", "position": [0.2, 0, 0], "rotation": [0, 0, 30], "scale": [1, 2, 1]}]}]}]})"),
            nullptr);
  Skeleton* skeleton = Get<Skeleton>("/Rig");
  Transform& arm = *skeleton->FindJointTransform("Arm");
  const JointPose bind = skeleton->BindPose(1);
  EXPECT_TRUE(VecNear(bind.position, Vec3(0.2f, 0, 0)));
  EXPECT_TRUE(QuatNear(bind.rotation, math::Euler(0, 0, 30)));
  EXPECT_TRUE(VecNear(bind.scale, Vec3(1, 2, 1)));
  // Relative to the skeleton's own object, wherever that stands in the world.
  const Mat4& model = skeleton->BindModelMatrix(1);
  EXPECT_TRUE(VecNear(Vec3(model[3]), Vec3(0.2f, 1, 0)));

  arm.SetLocalPosition(Vec3(1, 1, 1));
  arm.SetLocalRotation(math::Euler(45, 0, 0));
  arm.SetLocalScale(Vec3(3));
  skeleton->RestoreBindPose();
  EXPECT_TRUE(VecNear(arm.LocalPosition(), Vec3(0.2f, 0, 0)));
  EXPECT_TRUE(QuatNear(arm.LocalRotation(), math::Euler(0, 0, 30)));
  EXPECT_TRUE(VecNear(arm.LocalScale(), Vec3(1, 2, 1)));

  arm.SetLocalRotation(math::Euler(45, 0, 0));
  skeleton->CaptureBindPose();
  arm.SetLocalRotation(math::Identity());
  skeleton->RestoreBindPose();
  EXPECT_TRUE(QuatNear(arm.LocalRotation(), math::Euler(45, 0, 0)));
  EXPECT_TRUE(QuatNear(skeleton->BindPose(1).rotation, math::Euler(45, 0, 0)));
}

TEST_F(SkeletonTest, MistakesInTheJointSetUpAreLogged) {
  struct Case {
    const char* scene;
    std::size_t joints;
    const char* warning;
  };
  const Case cases[] = {
      {R"({"objects": [{"name": "Rig", "components": [{"Skeleton": {}}]}]})", 0,
       "Skeleton on /Rig has no root joint; it has no joints"},
      {R"({"objects": [{"name": "Rig", "components": [{"Skeleton": {"_rootJoint": "Root"}}],
          "children": [{"name": "Root", "children": [{"name": "Arm"}, {"name": "Arm"}]}]}]})",
       3, "Skeleton on /Rig: two joints are named \"Arm\"; lookups by name find the first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    GetLog().Clear();
    ASSERT_NE(LoadScene(c.scene), nullptr);
    EXPECT_EQ(Get<Skeleton>("/Rig")->JointCount(), c.joints);
    EXPECT_TRUE(GetLog().Contains(c.warning, LogLevel::Warning));
  }
}

class GirlSkeleton : public AnimationFixture {
 protected:
  GirlSkeleton() {
    UseShippedAssets();
    // Placed away from the origin and turned, to show that the layout is relative to her root.
    LoadScene(R"({"objects": [{"prefab": "characters/girl_skeleton.json", "name": "Girl", "position": [3, 0, 7],
                               "rotation": [0, 90, 0]}]})");
    skeleton = Get<Skeleton>("/Girl");
  }

  /// Position of a joint relative to the character's root, in her own axes.
  Vec3 Local(HumanoidJoint joint) const {
    Transform* t = skeleton->FindJointTransform(HumanoidJointName(joint));
    EXPECT_NE(t, nullptr) << HumanoidJointName(joint);
    return t == nullptr ? Vec3(0) : Find("/Girl")->GetTransform().InverseTransformPoint(t->Position());
  }

  Skeleton* skeleton = nullptr;
};

TEST_F(GirlSkeleton, HasEveryHumanoidJointParentedAsTheLayoutSays) {
  ASSERT_NE(skeleton, nullptr);
  EXPECT_EQ(skeleton->CheckHumanoid(), std::vector<std::string>{});
  EXPECT_EQ(skeleton->JointCount(), AllHumanoidJoints().size());
  EXPECT_EQ(skeleton->JointName(0), "Hips");
  for (std::size_t i = 1; i < skeleton->JointCount(); ++i) {
    SCOPED_TRACE(skeleton->JointName(i));
    const int parent = skeleton->ParentIndex(i);
    ASSERT_GE(parent, 0);
    EXPECT_LT(parent, static_cast<int>(i));
    EXPECT_EQ(skeleton->Joint(i).Parent(), &skeleton->Joint(static_cast<std::size_t>(parent)));
  }
  // The check itself notices a missing joint and one that hangs from the wrong parent.
  ASSERT_NE(LoadScene(R"({"objects": [{"prefab": "characters/girl_skeleton.json", "name": "Broken",
      "override": {"Hips/RightUpperLeg": {"name": "RightThigh"}}}]})",
                      LoadMode::Additive, "broken"),
            nullptr);
  EXPECT_EQ(Get<Skeleton>("/Broken")->CheckHumanoid(),
            (std::vector<std::string>{"RightUpperLeg: missing", "RightLowerLeg: hangs from RightThigh, expected RightUpperLeg"}));
}

TEST_F(GirlSkeleton, StandsOnTheGroundFacingForwardWithTheProportionsOfAGirl) {
  ASSERT_NE(skeleton, nullptr);
  using J = HumanoidJoint;
  // Standing on y = 0: the toes touch it, the ankles are just above it, nothing is below.
  for (J joint : AllHumanoidJoints()) EXPECT_GE(Local(joint).y, -0.005f) << HumanoidJointName(joint);
  EXPECT_NEAR(Local(J::LeftToes).y, 0.0f, 0.01f);
  EXPECT_NEAR(Local(J::RightToes).y, 0.0f, 0.01f);
  EXPECT_GT(Local(J::LeftFoot).y, 0.04f);
  EXPECT_LT(Local(J::LeftFoot).y, 0.12f);
  // 1.6 m tall: the head joint (the skull's base) about 1.5 m up, the hips a little above half.
  EXPECT_NEAR(Local(J::Head).y, 1.5f, 0.06f);
  EXPECT_NEAR(Local(J::Hips).y, 0.9f, 0.05f);
  EXPECT_NEAR(Local(J::LeftUpperLeg).y - Local(J::LeftFoot).y, 0.76f, 0.05f);  // leg length
  // Arms hang at her sides with the wrists near the top of the thighs.
  EXPECT_NEAR(Local(J::LeftHand).y, 0.82f, 0.06f);
  // Facing +z: toes in front of the ankles. Her right is +x.
  EXPECT_GT(Local(J::LeftToes).z, Local(J::LeftFoot).z + 0.08f);
  EXPECT_GT(Local(J::RightHand).x, 0.1f);
  EXPECT_LT(Local(J::LeftHand).x, -0.1f);
  EXPECT_GT(Local(J::RightUpperLeg).x, 0.0f);
  // The spine runs straight up the middle.
  for (J joint : {J::Hips, J::Spine, J::Chest, J::Neck, J::Head}) EXPECT_NEAR(Local(joint).x, 0.0f, 1e-4f);
  EXPECT_LT(Local(J::Hips).y, Local(J::Spine).y);
  EXPECT_LT(Local(J::Chest).y, Local(J::Neck).y);
  // Left and right mirror each other.
  const std::pair<J, J> pairs[] = {{J::LeftUpperArm, J::RightUpperArm}, {J::LeftLowerArm, J::RightLowerArm},
                                   {J::LeftHand, J::RightHand},         {J::LeftUpperLeg, J::RightUpperLeg},
                                   {J::LeftLowerLeg, J::RightLowerLeg}, {J::LeftFoot, J::RightFoot},
                                   {J::LeftToes, J::RightToes}};
  for (const auto& [left, right] : pairs) {
    const Vec3 l = Local(left);
    EXPECT_TRUE(VecNear(Local(right), Vec3(-l.x, l.y, l.z))) << HumanoidJointName(left);
  }
  // In the bind pose every joint is unturned, so clips turn them from the standing pose.
  for (std::size_t i = 0; i < skeleton->JointCount(); ++i) {
    EXPECT_TRUE(QuatNear(skeleton->BindPose(i).rotation, math::Identity())) << skeleton->JointName(i);
  }
}

}  // namespace
}  // namespace salto::test
