// Joints for the ragdoll: limits, the angular drive and its strength, pins, and a limb
// chain that holds together under the game's death pushes.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/Joint.h"
#include "engine/physics/PosePin.h"
#include "engine/physics/RigidBody.h"
#include "tests/support/Approx.h"
#include "tests/support/physics/PhysicsFixture.h"

namespace salto::test {
namespace {

// A leg: a hip block, a thigh and a shin (hinged knee) and a foot, nested like a rig.
// Each limb hangs 0.45 m below the one above; the anchors sit at the limbs' tops.
constexpr const char* kLegScene = R"({"objects": [
  {"name": "Floor", "position": [0, -0.5, 0], "components": [{"BoxCollider": {"size": [30, 1, 30], "layer": "Track"}}]},
  {"name": "Hips", "position": [0, 1.6, 0],
   "components": [{"RigidBody": {"mass": 10}}, {"BoxCollider": {"size": [0.4, 0.2, 0.3], "layer": "Ragdoll"}}],
   "children": [
    {"name": "Thigh", "position": [0, -0.325, 0],
     "components": [{"RigidBody": {"mass": 3}}, {"CapsuleCollider": {"height": 0.45, "radius": 0.07, "layer": "Ragdoll"}},
                    {"Joint": {"kind": "ConeTwist", "connectedBody": "..:RigidBody", "anchor": [0, 0.225, 0],
                               "axis": [0, -1, 0], "swingAxis": [0, 0, 1], "swingLimit1": 60, "swingLimit2": 30,
                               "twistLimit": 20, "spring": 100, "damper": 10}}],
     "children": [
      {"name": "Shin", "position": [0, -0.45, 0],
       "components": [{"RigidBody": {"mass": 2.5}}, {"CapsuleCollider": {"height": 0.45, "radius": 0.06, "layer": "Ragdoll"}},
                      {"Joint": {"kind": "Hinge", "connectedBody": "..:RigidBody", "anchor": [0, 0.225, 0],
                                 "axis": [1, 0, 0], "swingAxis": [0, 0, 1], "lowerLimit": 0, "upperLimit": 130,
                                 "spring": 100, "damper": 10}}],
       "children": [
        {"name": "Foot", "position": [0, -0.3, 0.05],
         "components": [{"RigidBody": {"mass": 1}}, {"BoxCollider": {"size": [0.1, 0.08, 0.22], "layer": "Ragdoll"}},
                        {"Joint": {"kind": "ConeTwist", "connectedBody": "..:RigidBody", "anchor": [0, 0.075, -0.05],
                                   "axis": [0, -1, 0], "swingAxis": [0, 0, 1], "swingLimit1": 30, "swingLimit2": 20,
                                   "twistLimit": 10, "spring": 50, "damper": 5}}]}]}]}]}
]})";

struct Limb {
  const char* path;
  const char* parent;
  float length;  // of the limb, metres
};
constexpr Limb kLimbs[] = {{"/Hips/Thigh", "/Hips", 0.45f},
                           {"/Hips/Thigh/Shin", "/Hips/Thigh", 0.45f},
                           {"/Hips/Thigh/Shin/Foot", "/Hips/Thigh/Shin", 0.22f}};

class JointChainTest : public PhysicsFixture {
 protected:
  JointChainTest() {
    LoadScene(kLegScene);
    // Where each joint sits on the parent, from the rest pose.
    for (const Limb& limb : kLimbs) {
      const Vec3 anchor = Object(limb.path).GetTransform().TransformPoint(Get<Joint>(limb.path).Anchor());
      _parentAnchors.push_back(Object(limb.parent).GetTransform().InverseTransformPoint(anchor));
    }
  }

  /// The widest gap between the two ends of a joint; checks that no pose went bad and
  /// that no limb came off by more than its length.
  float WorstGap() {
    float worst = 0.0f;
    for (std::size_t i = 0; i < std::size(kLimbs); ++i) {
      const Limb& limb = kLimbs[i];
      const Transform& own = Object(limb.path).GetTransform();
      const Transform& parent = Object(limb.parent).GetTransform();
      EXPECT_TRUE(math::IsFinite(own.Position()) && math::IsFinite(own.Rotation())) << limb.path;
      const float gap =
          glm::distance(own.TransformPoint(Get<Joint>(limb.path).Anchor()), parent.TransformPoint(_parentAnchors[i]));
      EXPECT_LT(gap, limb.length) << limb.path << " came off its parent";
      worst = std::max(worst, gap);
    }
    return worst;
  }

 private:
  std::vector<Vec3> _parentAnchors;
};

TEST_F(JointChainTest, JointsAreBuiltOnceBothBodiesAreThere) {
  StepPhysics();
  for (const Limb& limb : kLimbs) EXPECT_TRUE(Get<Joint>(limb.path).IsBuilt()) << limb.path;
  Object("/Hips/Thigh/Shin").SetActive(false);
  StepPhysics();
  EXPECT_TRUE(Get<Joint>("/Hips/Thigh").IsBuilt());
  EXPECT_FALSE(Get<Joint>("/Hips/Thigh/Shin").IsBuilt());
  Object("/Hips/Thigh/Shin").SetActive(true);
  StepPhysics();
  EXPECT_TRUE(Get<Joint>("/Hips/Thigh/Shin").IsBuilt());
  EXPECT_TRUE(Get<Joint>("/Hips/Thigh/Shin/Foot").IsBuilt());
}

TEST_F(JointChainTest, TheChainHoldsTogetherUnderTheDeathPushes) {
  StepPhysics(10);
  float worst = 0.0f;
  // The limb throw: every limb stopped and pushed for one step, the root lifted.
  for (const Limb& limb : kLimbs) {
    RigidBody& body = Get<RigidBody>(limb.path);
    body.SetVelocity(Vec3(0.0f));
    body.AddForce(Vec3(0.0f, 2100.0f, 1800.0001f));
  }
  Get<RigidBody>("/Hips").AddForce(Vec3(0, 30, 0));
  for (int i = 0; i < 100; ++i) {
    StepPhysics();
    worst = std::max(worst, WorstGap());
  }
  // The ring hit: the root stopped and thrown up and forward, then back.
  for (float z : {50.0f, -50.0f}) {
    RigidBody& root = Get<RigidBody>("/Hips");
    root.SetVelocity(Vec3(0.0f));
    root.AddForce(Vec3(0, 130, 0));
    root.AddForce(Vec3(0, 0, z));
    for (int i = 0; i < 100; ++i) {
      StepPhysics();
      worst = std::max(worst, WorstGap());
    }
  }
  EXPECT_LT(worst, 0.015f) << "joints stretch a centimetre at most";
  EXPECT_GT(Object("/Hips/Thigh/Shin/Foot").GetTransform().Position().z, 0.5f) << "the throw did move the leg";
  EXPECT_GT(Object("/Hips").GetTransform().Position().y, 0.0f) << "and it stayed above the floor";
}

class JointTest : public PhysicsFixture {
 protected:
  /// One bar hanging from the world at (0, 2, 0), its centre 0.5 m below, without gravity.
  Joint& Pendulum(const std::string& joint) {
    LoadScene(R"({"objects": [{"name": "Bar", "position": [0, 1.5, 0],
      "components": [{"RigidBody": {"angularDrag": 0}}, {"CapsuleCollider": {"height": 1, "radius": 0.05}},
                     {"Joint": )" +
              joint + R"(}]}]})");
    World().SetGravity(Vec3(0.0f));
    StepPhysics();
    return Get<Joint>("/Bar");
  }
  /// Angle of the bar from straight down, degrees.
  float Swing() {
    const Vec3 down = Object("/Bar").GetTransform().Up() * -1.0f;
    return glm::degrees(std::acos(std::clamp(glm::dot(down, Vec3(0, -1, 0)), -1.0f, 1.0f)));
  }
};

TEST_F(JointTest, TheAnchorHoldsAndTheHingeStopsAtItsLimit) {
  Pendulum(R"({"kind": "Hinge", "anchor": [0, 0.5, 0], "axis": [1, 0, 0], "lowerLimit": -10, "upperLimit": 45})");
  RigidBody& bar = Get<RigidBody>("/Bar");
  for (int i = 0; i < 100; ++i) {
    bar.AddTorque(Vec3(40, 0, 0));
    StepPhysics();
  }
  EXPECT_LT(Swing(), 49.0f);
  EXPECT_GT(Swing(), 40.0f);
  // The top of the bar stayed at the anchor.
  EXPECT_TRUE(VecNear(Object("/Bar").GetTransform().TransformPoint(Vec3(0, 0.5f, 0)), Vec3(0, 2, 0), 0.02f));
  // It only turns about its axis.
  EXPECT_NEAR(Object("/Bar").GetTransform().Position().x, 0.0f, 0.01f);
}

TEST_F(JointTest, TheConeStopsTheSwing) {
  Pendulum(R"({"kind": "ConeTwist", "anchor": [0, 0.5, 0], "axis": [0, -1, 0], "swingAxis": [0, 0, 1],
               "swingLimit1": 30, "swingLimit2": 30, "twistLimit": 10})");
  RigidBody& bar = Get<RigidBody>("/Bar");
  for (int i = 0; i < 100; ++i) {
    bar.AddForce(Vec3(0, 0, 30));
    StepPhysics();
  }
  EXPECT_LT(Swing(), 34.0f);
  EXPECT_GT(Swing(), 25.0f);
}

TEST_F(JointTest, TheDriveTurnsTowardItsTargetAndItsStrengthScalesIt) {
  Joint& joint =
      Pendulum(R"({"kind": "Hinge", "anchor": [0, 0.5, 0], "axis": [1, 0, 0], "lowerLimit": -90, "upperLimit": 90,
                   "spring": 200, "damper": 30})");
  joint.SetTargetRotation(math::Euler(30, 0, 0));
  StepPhysics(100);
  EXPECT_NEAR(Swing(), 30.0f, 1.0f);
  EXPECT_TRUE(QuatNear(joint.CurrentRotation(), math::Euler(30, 0, 0), 1.0f));

  // Without strength the drive lets go: a new target moves nothing.
  joint.SetStrength(0.0f);
  joint.SetTargetRotation(math::Euler(60, 0, 0));
  StepPhysics(50);
  EXPECT_NEAR(Swing(), 30.0f, 1.0f);
  joint.SetStrength(1.0f);
  StepPhysics(100);
  EXPECT_NEAR(Swing(), 60.0f, 1.0f);
}

TEST_F(PhysicsFixture, APinPullsABodyTowardItsTargetByItsWeight) {
  LoadScene(R"({"objects": [
    {"name": "Held", "position": [0, 0, 0],
     "components": [{"RigidBody": {}}, {"SphereCollider": {"radius": 0.1}}, {"PosePin": {"spring": 400, "damper": 40}}]},
    {"name": "Loose", "position": [3, 0, 0],
     "components": [{"RigidBody": {}}, {"SphereCollider": {"radius": 0.1}}, {"PosePin": {"weight": 0}}]}
  ]})");
  Get<PosePin>("/Held").SetTarget(Vec3(0, 2, 1), math::Euler(0, 90, 0));
  Get<PosePin>("/Loose").SetTarget(Vec3(3, 2, 0), math::Identity());
  RunFor(3.0);
  // Gravity sags the spring by g·(1 + d·dt + k·dt²)/k: about 5 cm for k = 400, d = 40.
  const float sag = 9.81f * (1.0f + 40.0f * kStep + 400.0f * kStep * kStep) / 400.0f;
  EXPECT_TRUE(VecNear(Object("/Held").GetTransform().Position(), Vec3(0, 2 - sag, 1), 0.005f));
  EXPECT_TRUE(QuatNear(Object("/Held").GetTransform().Rotation(), math::Euler(0, 90, 0), 1.0f));
  EXPECT_LT(Object("/Loose").GetTransform().Position().y, -10.0f) << "weight 0: it falls";
}

}  // namespace
}  // namespace salto::test
