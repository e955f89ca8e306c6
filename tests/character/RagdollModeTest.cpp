// The rig's modes and weights: kinematic limbs on the animated pose, switches in mid-run
// that move nothing further than a step, disabled limbs out of the world, the drawn pose
// blended by the mapping weight, and a contact on any limb leading to the rig and the
// character it follows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "engine/physics/Collider.h"
#include "tests/support/Approx.h"
#include "tests/support/character/RagdollFixture.h"

namespace salto::test {
namespace {

class RagdollModes : public RagdollFixture {
 protected:
  /// She runs at 5 m/s in `mode` for a second.
  void RunIn(RagdollMode mode) {
    LoadGirl();
    Rig().SetMode(mode);
    GirlAnimator().SetTrigger("Walk");
    PlayerMover().velocity = Vec3(0, 0, 5);
    StepFrames(50);
  }
  /// Where every muscle's joint is drawn.
  std::vector<Vec3> Drawn() {
    std::vector<Vec3> at;
    for (const RagdollMuscle& m : Rig().Muscles()) at.push_back(DrawnJoint(m.name));
    return at;
  }
};

TEST_F(RagdollModes, KinematicLimbsLandExactlyOnTheAnimatedPose) {
  RunIn(RagdollMode::Kinematic);
  float worst = 0.0f;
  for (int frame = 0; frame < 50; ++frame) {
    StepFrames(1);
    worst = std::max(worst, WorstFollowError());
  }
  EXPECT_LT(worst, 1e-3f);
  for (const RagdollMuscle& m : Rig().Muscles()) EXPECT_TRUE(m.body->IsKinematic()) << m.name;
}

struct SwitchCase {
  const char* name;
  RagdollMode from, to;
};

void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.name; }

class RagdollSwitch : public RagdollModes, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(RagdollSwitch, SwitchingInMidRunMovesNoLimbFurtherThanAStep) {
  // The same run twice (the simulation repeats exactly): once staying in the first mode,
  // once switching; the drawn body may differ by no more than the limbs' distance from the
  // animation, a few centimetres, while a step of the run moves them 10 cm and more.
  RunIn(GetParam().from);
  StepFrames(1);
  const std::vector<Vec3> stayed = Drawn();
  RunIn(GetParam().from);
  const std::vector<Vec3> before = Drawn();
  Rig().SetMode(GetParam().to);
  StepFrames(1);
  const std::vector<Vec3> switched = Drawn();
  for (std::size_t i = 0; i < switched.size(); ++i) {
    EXPECT_LT(glm::distance(switched[i], stayed[i]), 0.03f) << Rig().Muscles()[i].name;
    EXPECT_GT(glm::distance(switched[i], before[i]), 0.05f) << Rig().Muscles()[i].name << " runs on";
  }
  // And the limbs carry on with the animation.
  float worst = 0.0f;
  for (int frame = 0; frame < 50; ++frame) {
    StepFrames(1);
    if (GetParam().to != RagdollMode::Disabled) worst = std::max(worst, WorstFollowError());
  }
  EXPECT_LT(worst, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, RagdollSwitch,
    ::testing::Values(SwitchCase{"kinematic to active", RagdollMode::Kinematic, RagdollMode::Active},
                      SwitchCase{"active to kinematic", RagdollMode::Active, RagdollMode::Kinematic},
                      SwitchCase{"active to disabled", RagdollMode::Active, RagdollMode::Disabled},
                      SwitchCase{"disabled to active", RagdollMode::Disabled, RagdollMode::Active},
                      SwitchCase{"disabled to kinematic", RagdollMode::Disabled, RagdollMode::Kinematic}),
    CaseName<SwitchCase>);

TEST_F(RagdollModes, LimbsTurningActiveKeepTheirVelocity) {
  RunIn(RagdollMode::Kinematic);
  // Without pins and muscles nothing but their own motion carries the limbs on.
  Rig().SetPinWeight(0.0f);
  Rig().SetMuscleWeight(0.0f);
  std::vector<Vec3> before;
  for (const RagdollMuscle& m : Rig().Muscles()) before.push_back(m.body->Position());
  Rig().SetMode(RagdollMode::Active);
  StepFrames(1);
  for (std::size_t i = 0; i < before.size(); ++i) {
    const RagdollMuscle& m = Rig().Muscles()[i];
    EXPECT_FALSE(m.body->IsKinematic()) << m.name;
    EXPECT_NEAR(m.body->Position().z - before[i].z, 5.0f * kStep, 0.03f) << m.name << " kept running";
  }
}

TEST_F(RagdollModes, FirmPinsMoveTheLimbsOnThePoseAndLetGoAtOnceKeepingTheirMotion) {
  RunIn(RagdollMode::Active);
  // At a pin of 0.9 (her run) the limbs are moved onto the pose like kinematic ones.
  Rig().SetPinWeight(0.9f);
  StepFrames(5);
  for (const RagdollMuscle& m : Rig().Muscles()) EXPECT_TRUE(m.body->IsKinematic()) << m.name;
  EXPECT_LT(WorstFollowError(), 1e-3f);
  // She dies: the limbs are dynamic before the next step, so a push given now lands, and
  // they run on with the pose's velocity.
  Rig().SetPinWeight(0.3f);
  Rig().SetMuscleWeight(0.0f);
  std::vector<Vec3> before, velocity;
  for (const RagdollMuscle& m : Rig().Muscles()) {
    EXPECT_FALSE(m.body->IsKinematic()) << m.name;
    before.push_back(m.body->WorldCenterOfMass());
    velocity.push_back(m.body->Velocity());
  }
  EXPECT_NEAR(velocity[MuscleOf("Hips")].z, 5.0f, 1.0f) << "the limbs carry her run";
  StepFrames(1);
  for (std::size_t i = 0; i < before.size(); ++i) {
    const RagdollMuscle& m = Rig().Muscles()[i];
    EXPECT_NEAR(m.body->WorldCenterOfMass().z - before[i].z, velocity[i].z * kStep, 0.01f)
        << m.name << " kept its motion";
  }
  // A pin of 0.7 (the slide) still carries dynamic limbs.
  Rig().SetPinWeight(0.7f);
  for (const RagdollMuscle& m : Rig().Muscles()) EXPECT_FALSE(m.body->IsKinematic()) << m.name;
}

TEST_F(RagdollModes, LimbsLeavingDisabledStartOnTheAnimatedPoseAndRunWithIt) {
  RunIn(RagdollMode::Disabled);
  for (const RagdollMuscle& m : Rig().Muscles()) EXPECT_FALSE(m.body->IsInWorld()) << m.name;
  Rig().SetMode(RagdollMode::Active);
  StepFrames(1);
  EXPECT_LT(WorstFollowError(), 0.02f);
  EXPECT_NEAR(Limb("Hips").Velocity().z, 5.0f, 1.0f);
  // Their joints were made again in the layout they were built for: lying dead, no
  // joint is bent past its limits.
  StepFrames(25);
  Die();
  StepFrames(250);
  std::string which;
  EXPECT_LT(WorstLimitExcess(&which), 5.0f) << which;
  EXPECT_LT(WorstJointGap(), 0.02f);
}

struct PresenceCase {
  const char* name;
  RagdollMode mode;
  bool inTheWorld;
};

void PrintTo(const PresenceCase& c, std::ostream* out) { *out << c.name; }

class RagdollPresence : public RagdollModes, public ::testing::WithParamInterface<PresenceCase> {};

TEST_P(RagdollPresence, OnlyLiveLimbsAreInTheWorld) {
  LoadGirl();
  Rig().SetMode(GetParam().mode);
  StepFrames(5);
  // A ray on the limbs' layer from above her head finds her head, or nothing.
  const std::optional<int> layer = World().Layers().Find("Ragdoll");
  ASSERT_TRUE(layer.has_value());
  const std::optional<RaycastHit> hit = World().Raycast(Vec3(0, 3, 0), Vec3(0, -1, 0), 5.0f, 1u << *layer);
  ASSERT_EQ(hit.has_value(), GetParam().inTheWorld);
  if (hit) {
    EXPECT_EQ(&hit->collider->GetSceneObject(), &Limb("Neck").GetSceneObject());
    EXPECT_NEAR(hit->point.y, 1.6f, 0.03f) << "the top of her head";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, RagdollPresence,
                         ::testing::Values(PresenceCase{"active", RagdollMode::Active, true},
                                           PresenceCase{"kinematic", RagdollMode::Kinematic, true},
                                           PresenceCase{"disabled", RagdollMode::Disabled, false}),
                         CaseName<PresenceCase>);

class RagdollMapping : public RagdollModes, public ::testing::WithParamInterface<float> {};

TEST_P(RagdollMapping, TheDrawnPoseBlendsTheAnimatedAndThePhysicalBody) {
  const float mapping = GetParam();
  LoadGirl();
  StepFrames(10);
  // Without pins and muscles the limbs fall away from the standing animation.
  Rig().SetPinWeight(0.0f);
  Rig().SetMuscleWeight(0.0f);
  Rig().SetMappingWeight(mapping);
  StepFrames(40);
  const auto& muscles = Rig().Muscles();
  for (std::size_t i = 0; i < muscles.size(); ++i) {
    const Vec3 animated = Rig().AnimatedPosition(i);
    const Vec3 physical = muscles[i].body->Position();
    EXPECT_TRUE(VecNear(DrawnJoint(muscles[i].name), animated + (physical - animated) * mapping, 1e-3f))
        << muscles[i].name;
  }
  // The animated pose is the Animator's, not what the mapping drew: she still stands.
  EXPECT_NEAR(Rig().AnimatedPosition(MuscleOf("Neck")).y, 1.36f, 0.03f);
  EXPECT_LT(Limb("Neck").Position().y, 1.0f) << "while the physical body has fallen";
  // Joints without a limb hang from their drawn parent with their animated turn.
  const Transform& neck = *GirlSkeleton().FindJointTransform("Neck");
  const Transform& head = *GirlSkeleton().FindJointTransform("Head");
  const JointPose& animatedHead =
      GirlAnimator().AnimatedPose()[static_cast<std::size_t>(GirlSkeleton().FindJoint("Head"))];
  EXPECT_TRUE(VecNear(neck.InverseTransformPoint(head.Position()), animatedHead.position, 1e-4f));
  EXPECT_TRUE(QuatNear(glm::inverse(neck.Rotation()) * head.Rotation(), animatedHead.rotation, 0.05f));
}

INSTANTIATE_TEST_SUITE_P(Weights, RagdollMapping, ::testing::Values(0.0f, 0.25f, 1.0f));

TEST_F(RagdollModes, AContactOnAnyLimbLeadsToTheRigAndItsCharacter) {
  LoadGirl();
  ASSERT_NE(LoadScene(R"({"objects": [{"name": "Gate", "position": [0, 0.9, 0], "components": [
      {"BoxCollider": {"isTrigger": true, "layer": "Trigger", "size": [2, 2, 2]}}, {"ContactRecorder": {}}]}]})",
                      LoadMode::Additive, "gate"),
            nullptr);
  std::set<const Collider*> limbColliders;
  std::set<std::string> others;
  Get<ContactRecorder>("/Gate").onEnter = [&](ContactRecorder&, Collider& other) {
    ActiveRagdoll* rig = ActiveRagdoll::FindFrom(other.GetSceneObject());
    if (rig == nullptr) {
      others.insert(other.GetSceneObject().Name());
      return;
    }
    EXPECT_EQ(rig, &Rig());
    EXPECT_EQ(rig->TargetRoot(), &Object(kPlayer));
    limbColliders.insert(&other);
  };
  StepFrames(3);
  std::size_t expected = 0;
  for (const RagdollMuscle& m : Rig().Muscles()) expected += m.body->GetSceneObject().GetComponents<Collider>().size();
  EXPECT_EQ(limbColliders.size(), expected) << "every limb collider found the rig";
  EXPECT_EQ(others, std::set<std::string>{"Player"}) << "the player's own capsule belongs to no rig";
}

TEST_F(RagdollModes, FindFromLooksAtTheObjectAndItsParents) {
  LoadGirl();
  SceneObject& helper = *Object("/Girl/Ragdoll/LeftLowerArm").CreateChild("Grip");
  struct Case {
    SceneObject* object;
    bool found;
  };
  const Case cases[] = {{&Object("/Girl/Ragdoll"), true},
                        {&Object("/Girl/Ragdoll/Hips"), true},
                        {&helper, true},
                        {&Object(kPlayer), false},
                        {&Object("/Girl"), false},
                        {&Object("/Floor"), false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ActiveRagdoll::FindFrom(*c.object), c.found ? &Rig() : nullptr) << c.object->Path();
  }
}

TEST_F(RagdollModes, WeightsAreClampedAndTheLifeStateFollowsThePin) {
  LoadGirl();
  struct Case {
    float set;
    float kept;
    const char* life;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {{1.0f, 1.0f, "Alive"}, {0.5f, 0.5f, "Alive"}, {0.49f, 0.49f, "Dead"}, {0.3f, 0.3f, "Dead"},
                        {1.7f, 1.0f, "Alive"}, {-0.2f, 0.0f, "Dead"}, {nan, 0.0f, "Dead"}};
  for (const Case& c : cases) {
    Rig().SetPinWeight(c.set);
    Rig().SetMuscleWeight(c.set);
    Rig().SetMappingWeight(c.set);
    Rig().SetMuscleDamper(c.set);
    EXPECT_FLOAT_EQ(Rig().PinWeight(), c.kept) << c.set;
    EXPECT_FLOAT_EQ(Rig().MuscleWeight(), c.kept) << c.set;
    EXPECT_FLOAT_EQ(Rig().MappingWeight(), c.kept) << c.set;
    EXPECT_FLOAT_EQ(Rig().MuscleDamper(), c.kept) << c.set;
    EXPECT_EQ(Rig().LifeStateName(), c.life) << c.set;
  }
  EXPECT_TRUE(GetLog().Contains("rejected the pin weight nan"));
}

}  // namespace
}  // namespace salto::test
