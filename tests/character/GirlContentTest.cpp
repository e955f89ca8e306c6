// The girl as shipped: her ragdoll prefab is what the builder makes of her skeleton, the
// rig weighs what a girl weighs with the joints in human places, and the prefab puts the
// animated model and the rig together so that the rig follows the model.

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "engine/character/Outfit.h"
#include "engine/io/JsonText.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/support/Approx.h"
#include "tests/support/character/RagdollFixture.h"
#include "tests/support/character/ShippedAssets.h"

namespace salto::test {
namespace {

constexpr const char* kRagdollPrefab = "prefabs/girl_ragdoll.json";

class GirlContent : public RagdollFixture {
 protected:
  /// The girl's skeleton alone, at the origin.
  Skeleton& LoadSkeleton() {
    EXPECT_NE(LoadScene(R"({"objects": [{"prefab": "characters/girl_skeleton.json", "name": "Model"}]})"), nullptr);
    return Get<Skeleton>("/Model");
  }
  Json Shipped(const std::string& path) {
    Result<Json> json = ReadJsonFile(ShippedAssetsFolder() / path, path);
    EXPECT_TRUE(json) << json.GetError().ToString();
    return json ? json.Value() : Json();
  }
};

TEST_F(GirlContent, TheShippedRigIsWhatTheBuilderMakesOfHerSkeleton) {
  const Skeleton& skeleton = LoadSkeleton();
  Result<RagdollSettings> settings = RagdollBuilder::Humanoid(skeleton);
  ASSERT_TRUE(settings) << settings.GetError().ToString();
  const RagdollBuilder::References references{"../Player", "../Player/Model"};
  const Json made = RagdollBuilder::Describe(settings.Value(), skeleton, &references);
  if (WritingShippedAssets()) {
    std::ofstream(ShippedAssetsFolder() / kRagdollPrefab) << FormatJson(made);
  }
  EXPECT_EQ(JsonDifference(Shipped(kRagdollPrefab), made), "")
      << kRagdollPrefab << " is out of date; write it again with SALTO_WRITE_ASSETS=1";
}

TEST_F(GirlContent, HerRigWeighsAGirlsWeightWithTheJointsInHumanPlaces) {
  const Skeleton& skeleton = LoadSkeleton();
  Result<RagdollSettings> made = RagdollBuilder::Humanoid(skeleton);
  ASSERT_TRUE(made);
  const RagdollSettings& s = made.Value();
  EXPECT_NEAR(s.TotalMass(), 45.0f, 0.1f);
  const auto mass = [&](const char* joint) { return s.Find(joint)->mass; };
  // Thighs outweigh shins, shins outweigh upper arms, upper arms forearms; the chest is
  // the heaviest block, the head a little lighter than a thigh.
  EXPECT_GT(mass("LeftUpperLeg"), mass("LeftLowerLeg"));
  EXPECT_GT(mass("LeftLowerLeg"), mass("LeftUpperArm"));
  EXPECT_GT(mass("LeftUpperArm"), mass("LeftLowerArm"));
  EXPECT_GT(mass("Chest"), mass("Hips"));
  EXPECT_LT(mass("Neck"), mass("LeftUpperLeg"));
  EXPECT_FLOAT_EQ(mass("LeftUpperLeg"), mass("RightUpperLeg"));

  struct Case {
    const char* joint;
    const char* parent;
    JointKind kind;
  };
  const Case cases[] = {
      {"Spine", "Hips", JointKind::ConeTwist},
      {"Chest", "Spine", JointKind::ConeTwist},
      {"Neck", "Chest", JointKind::ConeTwist},
      {"LeftUpperArm", "Chest", JointKind::ConeTwist},
      {"RightUpperArm", "Chest", JointKind::ConeTwist},
      {"LeftLowerArm", "LeftUpperArm", JointKind::Hinge},
      {"RightLowerArm", "RightUpperArm", JointKind::Hinge},
      {"LeftUpperLeg", "Hips", JointKind::ConeTwist},
      {"RightUpperLeg", "Hips", JointKind::ConeTwist},
      {"LeftLowerLeg", "LeftUpperLeg", JointKind::Hinge},
      {"RightLowerLeg", "RightUpperLeg", JointKind::Hinge},
  };
  ASSERT_EQ(s.limbs.size(), std::size(cases) + 1) << "the hips and one limb per case";
  EXPECT_TRUE(s.Find("Hips")->parent.empty());
  for (const Case& c : cases) {
    const RagdollLimb* limb = s.Find(c.joint);
    ASSERT_NE(limb, nullptr) << c.joint;
    EXPECT_EQ(limb->parent, c.parent) << c.joint;
    EXPECT_EQ(limb->kind, c.kind) << c.joint;
  }
  // Knees bend backward only, elbows forward only, a little past straight at most.
  EXPECT_LE(s.Find("LeftLowerLeg")->lowerLimit, 0.0f);
  EXPECT_GE(s.Find("LeftLowerLeg")->lowerLimit, -5.0f);
  EXPECT_GE(s.Find("LeftLowerLeg")->upperLimit, 145.0f) << "the tuck bends the knees 145°";
  EXPECT_LE(s.Find("LeftLowerArm")->upperLimit, 5.0f);
  EXPECT_LE(s.Find("LeftLowerArm")->lowerLimit, -105.0f) << "the run bends the elbows 105°";
}

TEST_F(GirlContent, ThePrefabPutsTheModelAndTheRigSideBySide) {
  ASSERT_NE(LoadScene(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"BoxCollider": {"size": [20, 1, 20], "layer": "Track"}}]},
    {"prefab": "prefabs/girl.json", "name": "Girl", "position": [1, 0, 3]}]})"),
            nullptr);
  auto& rig = Get<ActiveRagdoll>("/Girl/Ragdoll");
  Skeleton& skeleton = Get<Skeleton>("/Girl/Player/Model");
  auto& body = Get<SkinnedMeshRenderer>("/Girl/Player/Model");
  EXPECT_EQ(rig.TargetRoot(), &Object("/Girl/Player"));
  EXPECT_FALSE(Object("/Girl/Ragdoll").IsChildOf(&Object("/Girl/Player"))) << "limbs are not moved by the player";
  ASSERT_EQ(rig.Muscles().size(), 12u);
  for (const RagdollMuscle& m : rig.Muscles()) {
    ASSERT_NE(m.body.Get(), nullptr) << m.name;
    EXPECT_EQ(m.target.Get(), skeleton.FindJointTransform(m.name)) << m.name;
    EXPECT_EQ(m.joint.Get() == nullptr, m.name == "Hips") << m.name;
  }
  // The body is drawn from the skeleton's joints, in its joint order.
  ASSERT_EQ(body.Bones().size(), skeleton.JointCount());
  for (std::size_t j = 0; j < skeleton.JointCount(); ++j) EXPECT_EQ(body.Bones()[j].Get(), &skeleton.Joint(j)) << j;
  ASSERT_NE(body.SharedMesh(), nullptr);
  EXPECT_EQ(body.SharedMesh()->bindPoses.size(), skeleton.JointCount());
  // Standing where the level put her, the rig holds her up on the animation.
  StepFrames(60);
  EXPECT_LT(WorstFollowErrorOf(rig), 0.02f);
  EXPECT_NEAR(rig.AnimatedPosition(0).x, 1.0f, 0.01f);
  EXPECT_NEAR(rig.AnimatedPosition(0).z, 3.0f, 0.02f);
}

}  // namespace
}  // namespace salto::test
